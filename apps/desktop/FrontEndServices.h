#pragma once
// What the window and the browser page both set up around the game: the local games services,
// whose screens each front-end shows in its own dialog, and the per-frame clearing of the call
// records that only a script or the page's test hook reads.

#include <functional>
#include <string>

#include "engine/services/LocalGamesServices.h"

namespace desktop {

/// Shows a games-services screen: its title ("Achievements", "Leaderboards") and its text.
using RecordsPresenter = std::function<void(engine::LocalGamesServices::Screen screen,
                                            const std::string& title, const std::string& text)>;

/// The records a screen shows, one a line ("No achievements yet." / "No scores yet." when none).
std::string describeRecords(engine::LocalGamesServices::Screen screen,
                            const engine::LocalGamesServices& services);

/// Replaces the engine's games services by local ones kept in folder (empty: this run only),
/// whose screens go to present.
void installLocalGamesServices(const std::string& folder, RecordsPresenter present);

/// Writes what the settings store and the local games services hold unsaved (a flush that
/// failed earlier, on a full disk say, is tried again). True when nothing is left unsaved.
/// The front-ends call it when the game goes to the background and when it ends.
bool flushStores();

/// Drops the calls recorded so far by the host channel, the silent audio engine and the local
/// games services, so that a long session does not pile them up.
void clearCallRecords();

} // namespace desktop
