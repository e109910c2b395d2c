/*
 * Turns a window's place into one line of four numbers and back, and keeps that line in the data
 * folder. Loading reads the file under a size limit, splits the text at whitespace and checks each
 * number against its range. A failure at any of these stages gives nothing, so a caller gets
 * either four accepted numbers or no place at all. The ranges are checked on reading, not on
 * writing.
 */
#include "WindowPlace.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace desktop {
namespace {

constexpr long kLargestSide = 16384;     // no screen is larger
constexpr long kFarthestCorner = 32768;  // desktops of many screens stay well inside this
// The longest line the ranges allow, "-32768 -32768 16384 16384" and its newline, is 26
// characters, so the limit leaves room for extra blanks.
constexpr size_t kLongestFile = 64;      // four numbers and their spaces

// The whole word must be consumed, so "12x" and "1.5" fail. Six characters are enough for -32768,
// the longest value in range. On failure out is left as it was.
bool readNumber(const std::string& word, long low, long high, int& out) {
    if (word.empty() || word.size() > 6) return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || end != word.c_str() + word.size() || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

} // namespace

std::optional<WindowPlace> parseWindowPlace(const std::string& text) {
    if (text.size() > kLongestFile) return std::nullopt;
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            // Runs of blanks and the final newline make no empty words, so they don't upset the
            // count of four.
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    // Text that ends without a blank still has its last word pending here.
    if (!word.empty()) words.push_back(word);
    if (words.size() != 4) return std::nullopt;
    WindowPlace place;
    // The corner may be negative, as it is on a screen left of or above the main one; the sides
    // must be at least kMinimumWindowSide.
    if (!readNumber(words[0], -kFarthestCorner, kFarthestCorner, place.x) ||
        !readNumber(words[1], -kFarthestCorner, kFarthestCorner, place.y) ||
        !readNumber(words[2], kMinimumWindowSide, kLargestSide, place.width) ||
        !readNumber(words[3], kMinimumWindowSide, kLargestSide, place.height))
        return std::nullopt;
    return place;
}

std::string formatWindowPlace(const WindowPlace& place) {
    return std::to_string(place.x) + " " + std::to_string(place.y) + " " + std::to_string(place.width) + " " +
           std::to_string(place.height) + "\n";
}

std::optional<WindowPlace> loadWindowPlace(const std::string& folder) {
    if (folder.empty()) return std::nullopt;
    const std::string path = folder + "/" + kWindowPlaceFile;
    std::string text;
    int error = 0;
    const engine::FileReadStatus read = engine::readFileLimited(path, kLongestFile, text, error);
    // No file is the normal state before the first save, so it isn't logged.
    if (read == engine::FileReadStatus::Missing) return std::nullopt;
    if (read != engine::FileReadStatus::Read) {
        engine::log("window: %s is %s; opening the default window", path.c_str(),
                    engine::describeFileRead(read, error, kLongestFile).c_str());
        return std::nullopt;
    }
    std::optional<WindowPlace> place = parseWindowPlace(text);
    if (!place) engine::log("window: %s is not a window place; opening the default window", path.c_str());
    return place;
}

bool saveWindowPlace(const std::string& folder, const WindowPlace& place) {
    if (folder.empty()) return false;
    const std::string path = folder + "/" + kWindowPlaceFile;
    // A new file renamed into place: a kill mid-write leaves the old place, not half of one,
    // and a link in its place is replaced rather than written through.
    if (!engine::writeFileAtomically(path, formatWindowPlace(place))) {
        engine::logAt(engine::LogLevel::Warning, "window: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

} // namespace desktop
