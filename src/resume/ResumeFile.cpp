/*
 * Frames a game's state as text behind a version, length and checksum, takes such bytes apart
 * again, and keeps a folder of numbered records. Encoding builds the body first because the header
 * is computed from it; decoding hands the body to a parser after length and checksum agree. The
 * version picks the body's form: a saved state, or model lines followed by a record. Both
 * directions work on strings alone, and the disk is reached through the engine's helpers.
 */
#include "resume/ResumeFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace resume {

namespace {

constexpr const char* kMagic = "numbrel-resume";
constexpr const char* kModelPrefix = "model ";

// Entry i is what eight single-bit steps of the reflected CRC-32 polynomial make of i, so crc32()
// can take a whole byte at a time. For i = 128, seven shifts leave 1 and the eighth gives
// 0xEDB88320.
std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

// Reads "NAME NUMBER\n" at pos; false when the text stops or differs.
bool headerNumber(const std::string& bytes, size_t& pos, const std::string& name, unsigned long long& value,
                  int base) {
    if (bytes.compare(pos, name.size() + 1, name + " ") != 0) return false;
    size_t start = pos + name.size() + 1;
    size_t end = bytes.find('\n', start);
    // Twenty characters fit the largest 64-bit decimal, 18446744073709551615.
    if (end == std::string::npos || end == start || end - start > 20) return false;
    std::string digits = bytes.substr(start, end - start);
    // Decimal digits, or lower-case hexadecimal ones exactly as written: a flipped case bit
    // must not read as the same number.
    for (char c : digits)
        if (!(c >= '0' && c <= '9') && !(base == 16 && c >= 'a' && c <= 'f')) return false;
    value = std::strtoull(digits.c_str(), nullptr, base);
    // Moved on success alone, so the next call starts on the following header line; it is at most
    // bytes.size(), which keeps compare() in range.
    pos = end + 1;
    return true;
}

} // namespace

// Standard CRC-32: all ones at the start, inverted at the end. Empty input gives 0 and "123456789"
// gives 0xCBF43926. The table is built on the first call.
uint32_t crc32(std::string_view bytes) {
    static const std::array<uint32_t, 256> table = makeCrcTable();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string encodeResume(const ResumeData& data) {
    std::string body;
    // A saved state wins: model and record are then left out. The version below is chosen by the
    // same test and must stay in step with it.
    if (data.saved) {
        body = writeSavedGame(*data.saved);
    } else {
        // The prefix on every line lets decodeResume() see where the model ends and the record
        // begins: "a\nb" becomes "model a\nmodel b\n".
        std::istringstream model(data.model);
        std::string line;
        while (std::getline(model, line))
            body += kModelPrefix + line + "\n";
        body += writeRecord(data.record);
    }
    char checksum[16];
    // Lower case, because headerNumber() refuses A to F.
    std::snprintf(checksum, sizeof checksum, "%08x", crc32(body));
    const int version = data.saved ? kResumeVersion : kRecordResumeVersion;
    return std::string(kMagic) + " " + std::to_string(version) + "\nlength " + std::to_string(body.size()) +
           "\ncrc32 " + checksum + "\n" + body;
}

std::optional<ResumeData> decodeResume(const std::string& bytes, std::string& why) {
    size_t pos = 0;
    unsigned long long version = 0, length = 0, checksum = 0;
    if (!headerNumber(bytes, pos, kMagic, version, 10)) {
        why = bytes.compare(0, std::string(kMagic).size(), kMagic) == 0 ? "truncated header" : "not a resume file";
        return std::nullopt;
    }
    // Tested before the other header lines, so a file of another version is reported as such
    // whatever follows.
    if (version != static_cast<unsigned long long>(kResumeVersion) &&
        version != static_cast<unsigned long long>(kRecordResumeVersion)) {
        why = "version " + std::to_string(version) + " is not one this build reads";
        return std::nullopt;
    }
    if (!headerNumber(bytes, pos, "length", length, 10) || !headerNumber(bytes, pos, "crc32", checksum, 16)) {
        why = "truncated header";
        return std::nullopt;
    }
    if (bytes.size() - pos != length) {
        why = bytes.size() - pos < length ? "truncated" : "longer than its header says";
        return std::nullopt;
    }
    if (crc32(std::string_view(bytes).substr(pos)) != checksum) {
        why = "checksum mismatch";
        return std::nullopt;
    }
    const std::string body = bytes.substr(pos);
    ResumeData data;
    ParseError error;
    if (version == static_cast<unsigned long long>(kResumeVersion)) {
        data.saved = parseSavedGame(body, error);
        if (!data.saved) {
            why = "state line " + std::to_string(error.line) + ": " + error.message;
            return std::nullopt;
        }
        return data;
    }
    size_t at = 0;
    while (body.compare(at, std::string(kModelPrefix).size(), kModelPrefix) == 0) {
        size_t end = body.find('\n', at);
        if (end == std::string::npos) break;
        // 6 is the length of kModelPrefix. For "model ab\n" at 0, end is 8 and the two characters
        // from 6 are kept.
        data.model += body.substr(at + 6, end - at - 6) + "\n";
        at = end + 1;
    }
    auto record = parseRecord(body.substr(at), error);
    if (!record) {
        why = "record line " + std::to_string(error.line) + ": " + error.message;
        return std::nullopt;
    }
    if (data.model.empty()) {
        why = "no saved state";
        return std::nullopt;
    }
    data.record = std::move(*record);
    return data;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    const std::filesystem::path target(path);
    std::error_code ignored;
    // A failure here is not reported by itself; the result comes from the write that follows.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
    return engine::writeFileAtomically(path, bytes);
}

engine::FileReadStatus readResumeFile(const std::string& path, std::string& bytes, std::string& why) {
    int error = 0;
    const engine::FileReadStatus read = engine::readFileLimited(path, kLargestResumeFile, bytes, error);
    // why is left as it was when the read succeeds.
    if (read != engine::FileReadStatus::Read) why = engine::describeFileRead(read, error, kLargestResumeFile);
    return read;
}

bool archiveRecord(const std::string& folder, const std::string& text, int keep) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // game-000017.record -> 17; anything else in the folder is left alone.
    std::vector<std::pair<unsigned long, fs::path>> records;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // 18 is 5 for "game-", 6 digits and 7 for ".record". The size is tested first, so the
        // compare at 11 stays inside the name.
        if (name.size() != 18 || name.compare(0, 5, "game-") != 0 || name.compare(11, 7, ".record") != 0) continue;
        const std::string digits = name.substr(5, 6);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        records.emplace_back(std::stoul(digits), entry.path());
    }
    std::sort(records.begin(), records.end());
    unsigned long next = records.empty() ? 1 : records.back().first + 1;
    if (next > 999999) next = 1; // wrapped: numbering starts again (the old ones go first below)
    char name[32];
    std::snprintf(name, sizeof name, "game-%06lu.record", next);
    const fs::path path = fs::path(folder) / name;
    // Written before anything is removed, so a failed write costs no older record.
    if (!writeFileAtomically(path.string(), text)) return false;
    records.emplace_back(next, path);
    // Oldest first: by number, except that after a wrap the new one is the newest.
    std::stable_partition(records.begin(), records.end(), [&](const auto& r) { return r.second != path; });
    // A keep below 1 counts as 1. With 21 entries and a keep of 20, one goes. The entry leaves the
    // list even when its file cannot be removed, so the loop ends.
    while (static_cast<int>(records.size()) > std::max(keep, 1)) {
        fs::remove(records.front().second, ec);
        records.erase(records.begin());
    }
    return true;
}

} // namespace resume
