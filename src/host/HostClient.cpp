/*
 * Holds one pointer to the current client without owning it, null until setCurrent runs.
 */
#include "host/HostClient.h"

namespace {

HostClient*& currentClient() {
    static HostClient* client = nullptr;
    return client;
}

} // namespace

HostClient* HostClient::current() {
    return currentClient();
}

void HostClient::setCurrent(HostClient* client) {
    currentClient() = client;
}
