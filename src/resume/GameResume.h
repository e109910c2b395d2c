#pragma once
// Keeping a game across the end of the process: at every settled moment of a game in progress
// (a move fully resolved) its state is written to the resume file, and again on going to the
// background and on closing; the next launch rebuilds the play scene from that state at once
// and shows it behind the pause panel, where nothing runs until the player resumes. Every
// game's record is kept as it is played, for replays (and an older resume file, which held a
// record, is still played back).
//
// The rest of the game calls in at a few points only: the launch, the scene hand-overs, the
// life-cycle calls, the splash's hand-over and the host's date answers.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "resume/GameRecord.h"

class GameScene;

namespace resume {

// ---- Calls from the rest of the game -------------------------------------------------------
/// At launch, once the settings store is open: reads the resume file of the data folder (a bad
/// one is set aside with one log line) and, for a good one, puts back the settings the saved
/// game started with, so the launch reads them.
void atLaunch(const std::string& dataFolder);
/// The splash is about to hand over: true when a saved game takes over instead. Should that
/// game not play back to its saved state, it is set aside and usual() runs after all.
bool splashHandOver(void (*usual)());
/// A play scene is about to be made (a new game), or the title scene (no game).
void gameSceneStarting();
void titleSceneStarting();
void enteredBackground();
void willEnterForeground();
/// A resumed game waits behind its pause panel: the frame loop must not start.
bool isHolding();
/// How many times this process wrote the game's state (the bench's and tests' count).
long statesWritten();
/// A game's record past this many events is closed at the next settled moment and goes on as a
/// new piece from that moment's state (so a long game's record stays a few hundred KiB).
inline constexpr size_t kRecordPieceEvents = 20000;
/// How many pieces this process's records were cut into.
long recordPieces();
/// Called with the file's bytes after each write of the game's state (tests; null: none).
void setStateWriteListener(std::function<void(const std::string& bytes)> listener);
/// The background track ended: kept in the game's record (its next track is drawn from the
/// game's random stream). False while a record is played, whose own ends are the ones acted on.
bool musicEnded();
/// True while a record is played (a kept game brought back, or a replay in the window).
bool isPlayingRecord();
/// A date answer (or its failure) reached the main thread.
void dateAnswered(int year, int month, int day);
void dateFailed();
/// The window or page closes: a game in progress is written as on going to the background;
/// any other game's record goes to the replays folder (when one is set).
void appClosing();

// ---- Tools ---------------------------------------------------------------------------------
/// Where finished games' records are kept (empty: nowhere, the default).
void setReplayFolder(const std::string& folder);
/// The record of the game being played (or the last one), if any.
const GameRecord* currentRecord();
/// Starts the record's game and plays every input of it at once, outside any frame: the
/// front-end has launched the game on a screen of the record's size with its settings. False,
/// with why, when the play scene cannot be made.
bool playRecord(const GameRecord& record, std::string& why);
/// The same, played at the pace it was recorded: from the next frame on, each frame plays the
/// record's inputs up to its next recorded frame and advances by that frame's length. When
/// the record runs out, the game goes on live.
bool startPlayingInWindow(const GameRecord& record, std::string& why);
/// The model's state of a play scene, as the resume file keeps it (lines of text).
std::string describeModel(const GameScene& scene);
/// Drops everything kept (a new launch in the same process, tests).
void reset();

} // namespace resume
