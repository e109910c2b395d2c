#pragma once
// The player's records: games played, won and lost per mode, rows cleared, perfect 11s and the
// longest daily streak. Kept in a store file of their own in the data folder (written the way
// the settings are, atomically), so the settings' keys and their meanings stay as they are.

#include <array>
#include <cstdint>
#include <string>

#include "engine/storage/SettingsStore.h"

class PlayRecords {
public:
    enum class Mode { Campaign, Daily, Classic, Rebound, Detonator };
    static constexpr int modeCount = 5;
    static constexpr std::array<Mode, modeCount> modes{Mode::Campaign, Mode::Daily, Mode::Classic,
                                                       Mode::Rebound, Mode::Detonator};
    /// File name inside the data folder.
    static constexpr const char* fileName = "records.store";

    /// The mode of a game by its selection (an endless goal type other than 3 or 5 is CLASSIC).
    static Mode modeOf(bool endless, int32_t endlessGoalType, bool daily);

    /// Loads the records kept in folder and writes there from now on; an empty folder keeps
    /// them in memory only. A missing file is no records; a damaged one is set aside with a
    /// log line and reads as none (or as its previous good copy).
    void openInFolder(const std::string& folder);
    const std::string& path() const { return store_.path(); }

    /// A row cleared (perfect: all seven slots). Kept in memory until the next flush.
    void countClear(bool perfect);
    /// A game that ended, won or lost; flushed at once.
    void countGame(Mode mode, bool won);
    /// The daily streak as the game counts it now; the longest is kept.
    void noteStreak(int32_t days);
    /// Writes what is not written yet; true when nothing is left unwritten.
    bool flush();

    int32_t played(Mode mode) const;
    int32_t won(Mode mode) const;
    int32_t lost(Mode mode) const;
    int32_t clears() const;
    int32_t perfectClears() const;
    int32_t longestStreak() const;

private:
    void add(const std::string& key, int32_t amount);
    int32_t read(const std::string& key) const;

    engine::SettingsStore store_;
};
