/*
 * Picks a substitute bus address from an environment lookup and a socket test, then writes it into
 * the process environment. The choice takes both probes as arguments, and the second function
 * supplies getenv and stat.
 */
#include "engine/backends/sdl/SessionBus.h"

#include <sys/stat.h>

#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {

std::string sessionBusOverride(const std::function<const char*(const char*)>& env,
                               const std::function<bool(const std::string&)>& isSocket) {
    const char* address = env("DBUS_SESSION_BUS_ADDRESS");
    // A variable set to an empty string counts as unset.
    if (address && *address) return {};
    // libdbus's own default before it autolaunches: the bus at $XDG_RUNTIME_DIR/bus.
    const char* runtime = env("XDG_RUNTIME_DIR");
    if (runtime && *runtime && isSocket(std::string(runtime) + "/bus")) return {};
    return kNoSessionBus;
}

bool avoidSessionBusAutolaunch() {
    const std::string address =
        sessionBusOverride([](const char* name) { return std::getenv(name); },
                           [](const std::string& path) {
                               // stat follows symbolic links, so a link to a socket passes; a
                               // plain file or a missing path does not.
                               struct stat info {};
                               return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
                           });
    if (address.empty()) return false;
    if (::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1) != 0) return false;
    log("desktop: no D-Bus session bus announced; starting without one");
    return true;
}

} // namespace engine
