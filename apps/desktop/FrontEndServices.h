#pragma once
// What the window and the browser page both set up around the game: the local games services,
// whose records the game shows on its own pages, and the per-frame clearing of the call
// records that only a script or the page's test hook reads.

#include <string>

#include "engine/services/LocalGamesServices.h"

namespace desktop {

/// Replaces the engine's games services by local ones kept in folder (empty: this run only).
/// They have no screens of their own, so the game shows its achievement and leaderboard pages.
void installLocalGamesServices(const std::string& folder);

/// Writes what the settings store and the local games services hold unsaved (a flush that
/// failed earlier, on a full disk say, is tried again). True when nothing is left unsaved.
/// The front-ends call it when the game goes to the background and when it ends.
bool flushStores();

/// Drops the calls recorded so far by the host channel, the silent audio engine and the local
/// games services, so that a long session does not pile them up.
void clearCallRecords();

} // namespace desktop
