#pragma once
// SDL connects to the D-Bus session bus as it starts (whatever the subsystem). Where no bus is
// announced, neither in DBUS_SESSION_BUS_ADDRESS nor as the standard socket in XDG_RUNTIME_DIR
// (a virtual display, a container, a session started without one), libdbus forks dbus-launch
// to find or start one: a child process at every start, and a bus daemon left running after we
// quit. The game offers nothing on the bus and takes no text input, so the bus could only serve
// it the screensaver's inhibition, which SDL also does through X itself. There, the process is
// given an address that names no transport: the connection fails at once, without a child.
// Wherever a bus is announced, nothing changes.

#include <functional>
#include <string>

namespace engine {

/// The address the process is given when no session bus is announced.
inline constexpr const char* kNoSessionBus = "disabled:";

/// What DBUS_SESSION_BUS_ADDRESS should be set to before SDL starts: empty to leave it alone.
/// `env` reads a variable (null when unset); `isSocket` says whether a path is a socket.
std::string sessionBusOverride(const std::function<const char*(const char*)>& env,
                               const std::function<bool(const std::string&)>& isSocket);

/// Applies sessionBusOverride to this process's environment; true when it set the address.
bool avoidSessionBusAutolaunch();

} // namespace engine
