/*
 * Writes a SavedGame as lines that start with a name, and reads such text back with every word
 * checked. The writer and the parser mirror each other line for line, so a change to one needs the
 * same change in the other. The parser takes a line at a time, splits it into words and passes
 * them to small converters that check form and range; the first failure ends it with a line number
 * and a message. Reals are written with enough digits to come back as the same value, since a
 * resumed game has to continue from exactly the same numbers.
 */
#include "resume/SavedGame.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine/core/Random.h"

namespace resume {

namespace {

// Nine significant digits tell any two floats apart: 0.1f becomes 0.100000001 and reads back as
// the same float.
std::string exactFloat(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
    return buffer;
}

// Doubles need seventeen digits for the same guarantee.
std::string exactDouble(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

// The number comes first, then the marks without spaces, because split() cuts at blanks: a stuck 5
// is "5s".
std::string tileText(const rules::Tile& t) {
    std::string out = std::to_string(static_cast<int>(t.number));
    if (t.stuck) out += 's';
    if (t.mimic) out += 'm';
    if (t.star) out += '*';
    return out;
}

// A tile as tileText() writes it, and only one the tile's own setters could make.
bool readTile(const std::string& text, rules::Tile& t) {
    // npos for a plain number; substr() then takes the whole text and the loop over the marks is
    // skipped.
    size_t letters = text.find_first_of("sm*");
    const std::string digits = text.substr(0, letters);
    if (digits.empty() || digits.size() > 2) return false;
    char* end = nullptr;
    const long n = std::strtol(digits.c_str(), &end, 10);
    // A lone "-" fails here too: strtol converts nothing and leaves end on the minus sign.
    if (*end != '\0' || n < -9 || n > 9) return false;
    t = rules::Tile{};
    t.number = static_cast<int8_t>(n);
    for (size_t i = letters; i != std::string::npos && i < text.size(); ++i) {
        // An unknown character lands on star for a moment, but the next line refuses it before the
        // flag is looked at or set. The marks may come in any order, though not twice: "5ss" is
        // refused.
        bool& flag = text[i] == 's' ? t.stuck : text[i] == 'm' ? t.mimic : t.star;
        if (text[i] != 's' && text[i] != 'm' && text[i] != '*') return false;
        if (flag) return false;
        flag = true;
    }
    // A tile that isSpecial() accepts must carry the number 0.
    return !(t.isSpecial() && t.number != 0);
}

// Runs of blanks count as one gap, and a blank line gives an empty list, which the parser's next()
// has to test before it looks at the first word.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The whole word must be a number from lo to hi, both included; "12x" stops at the x and fails.
// out is written on success alone. The limits passed in this file all lie within int32_t, so the
// cast loses nothing.
bool toInt(const std::string& text, long long lo, long long hi, int32_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise be taken for one of ours.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v < lo || v > hi) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool toFlag(const std::string& text, bool& out) {
    if (text != "0" && text != "1") return false;
    out = text == "1";
    return true;
}

// Like toInt(), for float or double. The range is checked as a double, before the value is
// narrowed to T.
template <class T> bool toReal(const std::string& text, T& out, T lo, T hi) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // strtod also reads "nan" and "inf". A NaN would pass both range tests, since its comparisons
    // are false, so isfinite() has to catch it.
    if (*end != '\0' || errno != 0 || !std::isfinite(v) || v < static_cast<double>(lo) ||
        v > static_cast<double>(hi))
        return false;
    out = static_cast<T>(v);
    // Written in full: the text gives the very value back.
    return true;
}

constexpr long long kIntMin = -2147483648LL;
constexpr long long kIntMax = 2147483647LL;

} // namespace

// Run-length coding: frames of 0.25, 0.25 and 0.5 become {0.25, 2} and {0.5, 1}. Lengths must be
// equal to the bit of their value, not just close, because the frames are played again. A run
// stops at 1000000, the largest count parseSavedGame() accepts, and the next frame opens a new
// one.
void InFlight::addFrame(float dt) {
    if (!frames.empty() && frames.back().dt == dt && frames.back().count < 1000000) {
        ++frames.back().count;
        return;
    }
    frames.push_back(Frames{dt, 1});
}

// The order of the lines and of the words in them is the format. The board's pending move is not
// written, so the text describes a settled board; a move under way is kept as the input and frames
// of the in-flight line.
std::string writeSavedGame(const SavedGame& g) {
    const Selection& s = g.selection;
    const rules::BoardState& b = g.board;
    std::ostringstream out;
    out << "numbrel-state " << SavedGame::kVersion << "\n";
    out << "selection " << s.levelIndex << ' ' << s.goalType << ' ' << s.goalTime << ' ' << s.goalValue << ' '
        << s.levelPathCode << ' ' << (s.endless ? 1 : 0) << ' ' << s.endlessGoalType << ' '
        << (s.daily ? 1 : 0) << ' ' << s.dailySlot << "\n";
    out << "daily";
    // The levels go before the flags: the parser looks for them at words 1 to 3 and 4 to 6.
    for (int32_t v : s.dailyLevels)
        out << ' ' << v;
    for (bool v : s.dailyCompleted)
        out << ' ' << (v ? 1 : 0);
    out << "\ncalendar " << s.calendar[0] << ' ' << s.calendar[1] << ' ' << s.calendar[2] << ' '
        << (s.calendarReady ? 1 : 0) << "\nmonth";
    // The list may be empty, which leaves the bare word "month"; the parser takes up to 31
    // numbers.
    for (int32_t v : s.monthProgress)
        out << ' ' << v;
    out << "\nmusic " << s.musicTrack << ' ' << (s.musicPlaying ? 1 : 0);
    // Left out at 0, which is also the value the parser starts from, so the line has three words
    // or four.
    if (g.musicPosition > 0.0) out << ' ' << exactDouble(g.musicPosition);
    out << "\n";
    out << "setup " << b.setup.goalType << ' ' << b.setup.goalValue << ' ' << b.setup.levelIndex << ' '
        << (b.setup.endless ? 1 : 0) << ' ' << exactFloat(b.setup.goalTime) << "\n";
    out << "chances " << b.chances.minNumber << ' ' << b.chances.maxNumber << ' ' << b.chances.mimic << ' '
        << b.chances.stuck << ' ' << b.chances.star << "\n";
    for (int d = 0; d < rules::kRowCount; ++d) {
        // The theme is an int8_t, which a stream would print as a character without the cast.
        out << "row " << (b.locked[static_cast<size_t>(d)] ? 1 : 0) << ' '
            << static_cast<int>(b.rowThemes[static_cast<size_t>(d)]);
        for (const rules::Tile& t : b.row(d))
            out << ' ' << tileText(t);
        out << "\n";
    }
    out << "queue " << tileText(b.queue[0]) << ' ' << tileText(b.queue[1]) << ' ' << tileText(b.queue[2])
        << "\n";
    out << "supply " << b.nonPositiveRun << ' ' << tileText(b.placed) << ' ' << b.lastDirection << "\n";
    out << "score " << b.score.goalProgress << ' ' << b.score.lastClearScore << ' ' << b.score.lastClearCount
        << ' ' << b.score.comboCount << ' ' << b.score.perfectStreak << ' '
        << (b.score.lastClearPerfect ? 1 : 0) << "\n";
    out << "time " << exactFloat(b.timeLeft) << ' ' << (b.ended ? 1 : 0) << ' ' << (b.won ? 1 : 0) << "\n";
    out << "clocks " << (b.timers.panicRunning ? 1 : 0) << ' ' << exactDouble(b.timers.sinceTick) << ' '
        << (b.timers.moveTimerRunning ? 1 : 0) << ' ' << exactDouble(b.timers.moveTimerLeft) << "\n";
    // Copied as it stands, blanks included; the parser takes the rest of the line for it.
    out << "random " << g.randomState << "\n";
    out << "play " << (g.started ? "started" : "waiting") << "\n";
    out << "in-flight ";
    switch (g.inFlight.kind) {
    case InFlight::Kind::None:
        out << "none";
        break;
    case InFlight::Kind::Swipe:
        out << "swipe " << g.inFlight.direction;
        break;
    case InFlight::Kind::Expire:
        out << "expire";
        break;
    }
    // The word "frames" is written even when no frame was played yet, because the parser requires
    // it after a swipe or an expire.
    if (g.inFlight.kind != InFlight::Kind::None) {
        out << " frames";
        for (const InFlight::Frames& f : g.inFlight.frames)
            out << ' ' << exactFloat(f.dt) << ' ' << f.count;
    }
    // The closing line shows that nothing was cut off; the parser refuses a text without it.
    out << "\nend\n";
    return out.str();
}

std::optional<SavedGame> parseSavedGame(const std::string& text, ParseError& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    std::vector<std::string> w;
    auto fail = [&](const std::string& message) -> std::optional<SavedGame> {
        error.line = number > 0 ? number : 1;
        error.message = message;
        return std::nullopt;
    };
    // Every line comes in this order, once; the count of words after the name is fixed
    // (month and in-flight excepted).
    auto next = [&](const char* name, int words) {
        if (!std::getline(in, line)) return false;
        ++number;
        w = split(line);
        // words leaves out the name, so next("queue", 3) wants four words; a negative count leaves
        // the length to the caller. This test must come before any w[i] in a condition: || stops
        // at its failure, so missing words are not read.
        return !w.empty() && w[0] == name && (words < 0 || static_cast<int>(w.size()) == words + 1);
    };
    SavedGame g;
    Selection& s = g.selection;
    rules::BoardState& b = g.board;
    int32_t version = 0;
    // This is the state text's own version, separate from the one in the resume file's header.
    if (!next("numbrel-state", 1) || !toInt(w[1], 0, kIntMax, version)) return fail("not a saved game");
    if (version != SavedGame::kVersion)
        return fail("saved game version " + w[1] + " is not one this build reads");
    if (!next("selection", 9) || !toInt(w[1], -1, 10000, s.levelIndex) ||
        !toInt(w[2], -1, 10000, s.goalType) || !toInt(w[3], kIntMin, kIntMax, s.goalTime) ||
        !toInt(w[4], kIntMin, kIntMax, s.goalValue) || !toInt(w[5], kIntMin, kIntMax, s.levelPathCode) ||
        !toFlag(w[6], s.endless) || !toInt(w[7], 0, 10000, s.endlessGoalType) || !toFlag(w[8], s.daily) ||
        !toInt(w[9], kIntMin, kIntMax, s.dailySlot))
        return fail("expected \"selection\" and nine numbers in range");
    if (!next("daily", 6)) return fail("expected \"daily\" and six numbers");
    // For i = 2 this reads the level at word 3 and its flag at word 6.
    for (size_t i = 0; i < 3; ++i)
        if (!toInt(w[1 + i], -1, 10000, s.dailyLevels[i]) || !toFlag(w[4 + i], s.dailyCompleted[i]))
            return fail("a daily number is out of range");
    if (!next("calendar", 4)) return fail("expected \"calendar YEAR MONTH DAY READY\"");
    for (size_t i = 0; i < 3; ++i)
        if (!toInt(w[1 + i], kIntMin, kIntMax, s.calendar[i]))
            return fail("a calendar number is out of range");
    if (!toFlag(w[4], s.calendarReady)) return fail("the calendar's ready flag is not 0 or 1");
    // 32 words are the name and 31 numbers; fewer are fine, even none.
    if (!next("month", -1) || w.size() > 32) return fail("expected \"month\" and at most 31 numbers");
    for (size_t i = 1; i < w.size(); ++i) {
        int32_t v = 0;
        if (!toInt(w[i], kIntMin, kIntMax, v)) return fail("a month number is out of range");
        s.monthProgress.push_back(v);
    }
    // (The position came later: a state without it hears its track from the start.)
    if (!next("music", -1) || (w.size() != 3 && w.size() != 4) || !toInt(w[1], -1, 100, s.musicTrack) ||
        !toFlag(w[2], s.musicPlaying) || (w.size() == 4 && !toReal(w[3], g.musicPosition, 0.0, 1.0e6)))
        return fail("expected \"music TRACK PLAYING [SECONDS]\"");
    if (!next("setup", 5) || !toInt(w[1], 0, 10000, b.setup.goalType) ||
        !toInt(w[2], kIntMin, kIntMax, b.setup.goalValue) || !toInt(w[3], -1, 10000, b.setup.levelIndex) ||
        !toFlag(w[4], b.setup.endless) || !toReal(w[5], b.setup.goalTime, 0.0f, 1.0e6f))
        return fail("expected \"setup\" and five numbers in range");
    // -1: a kind of tile held back while a teaching tile is dealt (a daily level's first tiles).
    if (!next("chances", 5) || !toInt(w[1], -9, 9, b.chances.minNumber) ||
        !toInt(w[2], -9, 9, b.chances.maxNumber) || !toInt(w[3], -1, 100, b.chances.mimic) ||
        !toInt(w[4], -1, 100, b.chances.stuck) || !toInt(w[5], -1, 100, b.chances.star))
        return fail("expected \"chances\" and five numbers in range");
    for (int d = 0; d < rules::kRowCount; ++d) {
        // toInt() writes an int32_t, so the theme passes through one before it is stored in the
        // int8_t; 0 to 3 fits.
        int32_t theme = 0;
        if (!next("row", 2 + rules::kRowCapacity) || !toFlag(w[1], b.locked[static_cast<size_t>(d)]) ||
            !toInt(w[2], 0, 3, theme))
            return fail("expected \"row LOCKED THEME\" and seven tiles");
        b.rowThemes[static_cast<size_t>(d)] = static_cast<int8_t>(theme);
        // Words 0 to 2 are the name, the lock and the theme, so the tiles start at word 3.
        for (int i = 0; i < rules::kRowCapacity; ++i)
            if (!readTile(w[static_cast<size_t>(3 + i)], b.row(d)[static_cast<size_t>(i)]))
                return fail("a tile no rule makes");
    }
    if (!next("queue", 3)) return fail("expected \"queue\" and three tiles");
    for (size_t i = 0; i < 3; ++i)
        if (!readTile(w[1 + i], b.queue[i])) return fail("a tile no rule makes");
    // The run is a count kept as a negative number, hence 0 as its upper limit: two draws below 1
    // in a row are -2.
    if (!next("supply", 3) || !toInt(w[1], -1000000, 0, b.nonPositiveRun) || !readTile(w[2], b.placed) ||
        !toInt(w[3], -1, 3, b.lastDirection))
        return fail("expected \"supply RUN TILE DIRECTION\"");
    if (!next("score", 6) || !toInt(w[1], kIntMin, kIntMax, b.score.goalProgress) ||
        !toInt(w[2], kIntMin, kIntMax, b.score.lastClearScore) ||
        !toInt(w[3], kIntMin, kIntMax, b.score.lastClearCount) ||
        !toInt(w[4], kIntMin, kIntMax, b.score.comboCount) ||
        !toInt(w[5], kIntMin, kIntMax, b.score.perfectStreak) || !toFlag(w[6], b.score.lastClearPerfect))
        return fail("expected \"score\" and six numbers");
    if (!next("time", 3) || !toReal(w[1], b.timeLeft, 0.0f, 1.0e6f) || !toFlag(w[2], b.ended) ||
        !toFlag(w[3], b.won))
        return fail("expected \"time LEFT ENDED WON\"");
    // The move timer may be a little below zero, unlike the time since the last tick.
    if (!next("clocks", 4) || !toFlag(w[1], b.timers.panicRunning) ||
        !toReal(w[2], b.timers.sinceTick, 0.0, 10.0) || !toFlag(w[3], b.timers.moveTimerRunning) ||
        !toReal(w[4], b.timers.moveTimerLeft, -10.0, 1000.0))
        return fail("expected \"clocks PANIC SINCE-TICK FUSE LEFT\"");
    if (!next("random", -1) || w.size() < 2) return fail("expected \"random STATE\"");
    // Taken from the line and not from w, so the blanks inside survive: "random 12 34" gives "12
    // 34". The 7 covers the name and one blank, and the word count above makes sure that something
    // follows.
    g.randomState = line.substr(line.find("random") + 7);
    // The probe exists just to try the text, so a bad one is refused here with its line number; g
    // keeps the string itself.
    if (engine::Random probe; !probe.importState(g.randomState))
        return fail("the random state does not read");
    if (!next("play", 1) || (w[1] != "started" && w[1] != "waiting"))
        return fail("expected \"play started\" or \"play waiting\"");
    g.started = w[1] == "started";
    if (!next("in-flight", -1)) return fail("expected \"in-flight\"");
    // Index of the first frame word, or 0 when there is no move: 3 after "in-flight expire
    // frames", 4 after a swipe, which has its direction as one more word.
    size_t framesAt = 0;
    if (w.size() == 2 && w[1] == "none") {
        g.inFlight = InFlight{};
    } else if (w.size() >= 3 && w[1] == "expire" && w[2] == "frames") {
        g.inFlight.kind = InFlight::Kind::Expire;
        framesAt = 3;
    } else if (w.size() >= 4 && w[1] == "swipe" && toInt(w[2], 0, 3, g.inFlight.direction) &&
               w[3] == "frames") {
        g.inFlight.kind = InFlight::Kind::Swipe;
        framesAt = 4;
    } else {
        return fail("expected \"in-flight none\", \"in-flight swipe DIRECTION frames ...\" or \"in-flight "
                    "expire frames ...\"");
    }
    if (framesAt > 0) {
        // "in-flight swipe 2 frames 0.25 3" has six words; two are left from index 4, which is one
        // run. No words left is accepted as a move with no frames yet.
        if ((w.size() - framesAt) % 2 != 0 || (w.size() - framesAt) / 2 > InFlight::kMostRuns)
            return fail("the move's frames are not pairs of a length and a count, or too many");
        for (size_t i = framesAt; i < w.size(); i += 2) {
            InFlight::Frames f;
            if (!toReal(w[i], f.dt, 0.0f, 10.0f) || !toInt(w[i + 1], 1, 1000000, f.count))
                return fail("a frame length or count is out of range");
            g.inFlight.frames.push_back(f);
        }
    }
    if (!next("end", 0)) return fail("expected \"end\"");
    // Even a blank line after "end" is refused, while the newline that closes "end" itself does
    // not count as another line.
    if (std::getline(in, line)) {
        ++number;
        return fail("text after \"end\"");
    }
    // The board's move still has its default here, so the returned board is settled.
    return g;
}

} // namespace resume
