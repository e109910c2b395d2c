#pragma once
// The file a game in progress is kept in, beside the settings store: a version, the body's
// length and its CRC-32, then the game's state at its last settled moment (version 2; version 1
// held the model's state and the game's whole record, which is still read and played). Also
// the small file helpers the resume file and the replays folder share.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/FileUtils.h"
#include "resume/GameRecord.h"
#include "resume/SavedGame.h"

namespace resume {

/// What this build writes; kRecordResumeVersion (a record played back) is still read.
inline constexpr int kResumeVersion = 2;
inline constexpr int kRecordResumeVersion = 1;
/// The resume file's name in the data folder, and the name a bad one is set aside under.
inline constexpr const char* kResumeFileName = "game.resume";
inline constexpr const char* kSetAsideSuffix = ".damaged";
/// The replays folder in the data folder, and how many records it keeps.
inline constexpr const char* kReplayFolderName = "replays";
inline constexpr int kReplaysKept = 20;

struct ResumeData {
    /// Version 2: the state the game comes back from.
    std::optional<SavedGame> saved;
    /// Version 1: the model's state when the file was written (lines of describeModel()) and
    /// the record that plays back to it.
    std::string model;
    GameRecord record;
};

std::string encodeResume(const ResumeData& data);
/// Nothing, with why in a few words, for a file that is truncated, damaged, of another version
/// or not one at all.
std::optional<ResumeData> decodeResume(const std::string& bytes, std::string& why);

uint32_t crc32(std::string_view bytes);

/// engine::writeFileAtomically ("<path>.tmp-<pid>-<n>" written, synced and renamed over path),
/// in a folder made when missing.
bool writeFileAtomically(const std::string& path, const std::string& bytes);
/// The largest resume file read. A state is under 1 KiB; a version 1 file of a long endless
/// game was a few MiB (its record grew with every touch); anything larger is no file of ours.
inline constexpr size_t kLargestResumeFile = size_t{64} << 20;
/// Reads the resume file when it is a regular file of at most kLargestResumeFile; otherwise
/// why says what it is instead ("not a regular file", "larger than 64 MiB", an error).
engine::FileReadStatus readResumeFile(const std::string& path, std::string& bytes, std::string& why);

/// Adds a record to the folder as the next "game-NNNNNN.record" and removes the oldest while
/// more than keep are there. False when the record could not be written.
bool archiveRecord(const std::string& folder, const std::string& text, int keep = kReplaysKept);

} // namespace resume
