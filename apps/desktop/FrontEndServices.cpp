/*
 * Turns the games services' records into text, installs a local games service for the engine, and
 * saves or trims what the engine's stores hold. The presenter set at installation renders the
 * records when a screen is asked for, so the front-end gets a ready title and text. Flushing and
 * clearing look up the engine's current objects on each call and act on those of the expected
 * type.
 */
#include "FrontEndServices.h"

#include <memory>
#include <sstream>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/HeadlessAudio.h"
#include "engine/host/HostChannel.h"
#include "engine/storage/SettingsStore.h"

namespace desktop {

std::string describeRecords(engine::LocalGamesServices::Screen screen,
                            const engine::LocalGamesServices& services) {
    std::ostringstream text;
    if (screen == engine::LocalGamesServices::Screen::Achievements) {
        auto unlocked = services.unlockedAchievements();
        if (unlocked.empty()) text << "No achievements yet.";
        for (const std::string& name : unlocked)
            text << name << "\n";
    } else {
        auto scores = services.bestScores();
        if (scores.empty()) text << "No scores yet.";
        for (const auto& [board, score] : scores)
            text << board << ": " << score << "\n";
    }
    return text.str();
}

void installLocalGamesServices(const std::string& folder, RecordsPresenter present) {
    auto services = std::make_unique<engine::LocalGamesServices>();
    if (!folder.empty()) services->openInFolder(folder);
    services->setPresenter([present = std::move(present)](engine::LocalGamesServices::Screen screen,
                                                          const engine::LocalGamesServices& records) {
        const bool achievements = screen == engine::LocalGamesServices::Screen::Achievements;
        present(screen, achievements ? "Achievements" : "Leaderboards", describeRecords(screen, records));
    });
    // Handed over last, with its folder open and its presenter set, so the engine never holds a
    // half-prepared service.
    engine::replaceGamesServices(std::move(services));
}

bool flushStores() {
    bool saved = engine::settingsStore().flush();
    // flush() stands left of && so that the records are written even when the settings failed.
    if (auto* local = dynamic_cast<engine::LocalGamesServices*>(&engine::gamesServices()))
        saved = local->flush() && saved;
    return saved;
}

void clearCallRecords() {
    // dynamic_cast gives null for a null pointer or another kind of channel, and both are skipped.
    if (auto* channel = dynamic_cast<engine::InProcessHostChannel*>(engine::hostChannel()))
        channel->clearCalls();
    if (auto* silent = engine::AudioEngine::getHeadless()) silent->clearRecord();
    if (auto* local = dynamic_cast<engine::LocalGamesServices*>(&engine::gamesServices()))
        local->clearCalls();
}

} // namespace desktop
