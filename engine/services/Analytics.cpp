/*
 * Keeps one process-wide flag so that repeated init() calls log a single line and send nothing.
 */
#include "engine/services/Analytics.h"

#include "engine/core/Log.h"

namespace engine {
namespace {
bool initialised = false;
}

void Analytics::init() {
    if (initialised) return;
    initialised = true;
    log("analytics: local build, no events are sent");
}

bool Analytics::isInitialised() {
    return initialised;
}

} // namespace engine
