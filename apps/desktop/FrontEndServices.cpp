/*
 * Swaps in the local games services and, for flushing and clearing records, reaches the engine's
 * current services through casts, so a service of another type is passed over without error.
 */
#include "FrontEndServices.h"

#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/HeadlessAudio.h"
#include "engine/host/HostChannel.h"
#include "engine/storage/SettingsStore.h"

namespace desktop {

void installLocalGamesServices(const std::string& folder) {
    auto services = std::make_unique<engine::LocalGamesServices>();
    if (!folder.empty()) services->openInFolder(folder);
    // No screens of the plug-in's own here: the game shows its pages of the records.
    services->setOwnScreens(false);
    engine::replaceGamesServices(std::move(services));
}

bool flushStores() {
    bool saved = engine::settingsStore().flush();
    // The flush stands left of && so that it runs even when the settings store has already failed;
    // the other way round, a failed settings write would leave the games records unwritten.
    if (auto* local = dynamic_cast<engine::LocalGamesServices*>(&engine::gamesServices()))
        saved = local->flush() && saved;
    return saved;
}

void clearCallRecords() {
    if (auto* channel = dynamic_cast<engine::InProcessHostChannel*>(engine::hostChannel()))
        channel->clearCalls();
    if (auto* silent = engine::AudioEngine::getHeadless()) silent->clearRecord();
    if (auto* local = dynamic_cast<engine::LocalGamesServices*>(&engine::gamesServices()))
        local->clearCalls();
}

} // namespace desktop
