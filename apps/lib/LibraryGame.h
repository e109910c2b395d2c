#pragma once
// The game inside a host application's process: what a start sets up around GameApp (assets,
// the data folder with the settings and records stores, the mixer the host pulls, the host's
// language),
// and what pause and end save. The JNI entry points (LibraryMain.cpp) hand their calls to the
// engine's SurfaceDriver, which runs these hooks on the game's thread.

#include <memory>
#include <string>

#include "engine/host/HostChannel.h"
#include "engine/backends/surface/SurfaceDriver.h"

namespace library {

/// The host channel of the library: the host activity's static methods, with one addition: a
/// host that names no language (no getLang, or an empty answer) gets the device language
/// the start gave, so the game still speaks the player's language.
class HostWithLanguage : public engine::HostChannel {
public:
    explicit HostWithLanguage(std::unique_ptr<engine::HostChannel> host);
    std::optional<engine::HostValue> callStatic(const std::string& method, const std::string& signature,
                                                const std::vector<engine::HostValue>& args) override;
    /// Main thread: the start's language ("" for none).
    void setDeviceLanguage(std::string language) { deviceLanguage_ = std::move(language); }

private:
    std::unique_ptr<engine::HostChannel> host_;
    std::string deviceLanguage_;
};

/// A language tag a host may pass: letters, digits, '-' and '_', at most 35 characters.
bool isLanguageTag(const std::string& text);

/// The hooks the SurfaceDriver runs for this game. `host` is the library's channel (may be
/// null), told the device language at each start.
engine::SurfaceDriver::Game makeGame(HostWithLanguage* host);

} // namespace library
