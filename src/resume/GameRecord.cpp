/*
 * Turns a recorded play session into line-based text and back, so that it can be played again from
 * the same starting point. Input events are gathered one at a time, with runs of equal ticks
 * folded together. The writer puts out a fixed sequence of header lines, then the events, then an
 * end mark. The parser walks the same sequence and stops at the first line that does not fit,
 * giving its number and a message. Both directions share one table of event names, so a change to
 * the layout has to be made on both sides.
 */
#include "resume/GameRecord.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "engine/core/Random.h"
#include "engine/storage/SettingsStore.h"
#include "resume/SavedGame.h"

namespace resume {

namespace {

// One row ties an event kind to its word in the text and to how many numbers follow. A control
// name is not counted, and -1 marks the tick, whose count varies and is checked apart.
struct KindName {
    InputEvent::Kind kind;
    const char* name;
    int numbers; // after the name
};

// The writer and the parser both search this table. A kind without a row would be written under
// the name "tick" and could not be read back, so a new kind needs its row here.
constexpr KindName kKinds[] = {
    {InputEvent::Kind::Tick, "tick", -1},           {InputEvent::Kind::TouchBegan, "touch-began", 3},
    {InputEvent::Kind::TouchMoved, "touch-moved", 3}, {InputEvent::Kind::TouchEnded, "touch-ended", 3},
    {InputEvent::Kind::TouchCancelled, "touch-cancelled", 3},
    {InputEvent::Kind::KeyPressed, "key-pressed", 1}, {InputEvent::Kind::KeyReleased, "key-released", 1},
    {InputEvent::Kind::Background, "background", 0},  {InputEvent::Kind::Foreground, "foreground", 0},
    {InputEvent::Kind::Date, "date", 3},              {InputEvent::Kind::DateFailed, "date-failed", 0},
    {InputEvent::Kind::Hold, "hold", 0},              {InputEvent::Kind::Release, "release", 0},
    {InputEvent::Kind::ReleaseTap, "release-tap", 2},   {InputEvent::Kind::ReleaseKey, "release-key", 1},
    {InputEvent::Kind::MusicEnded, "music-ended", 0},
};

// Nine significant digits give every float back exactly.
std::string exact(float value) {
    char buffer[32];
    // For example 0.1f becomes "0.100000001", which strtof reads back as the same float. The
    // longest finite result, such as "-1.17549435e-38", fits the buffer easily.
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return buffer;
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The loop variable is unsigned so that bytes from 0x80 up give indices 0 to 15; a negative
    // char would index before the table. Byte 0xaf gives digits[10] and digits[15], "af".
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Takes only what hex() produces: an even number of lower-case digits. "4f" gives 4 * 16 + 15 =
// 79. On a bad digit, bytes keeps the part decoded so far, so callers must drop it when this
// returns false.
bool unhex(const std::string& text, std::string& bytes) {
    if (text.size() % 2 != 0) return false;
    auto value = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = value(text[i]), lo = value(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

// Runs of white space count as one separator and empty words cannot occur. A blank line gives an
// empty vector, which callers must check for before they look at the first word.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// The whole word must be a number within lo..hi; out is untouched otherwise. The bounds must
// themselves lie within int32, or the cast below would change the value.
bool toInt(const std::string& text, long long lo, long long hi, int32_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // The end check refuses trailing characters, as in "12x", and words with no digits, such as
    // "-". errno is cleared beforehand because strtoll sets it on overflow but never resets it.
    if (*end != '\0' || errno != 0 || v < lo || v > hi) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool toFloat(const std::string& text, float& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(text.c_str(), &end);
    // strtof also accepts words such as "inf" and "nan", so finiteness is tested separately. The
    // range checks in parseRecord depend on this, since every comparison with a NaN is false.
    if (*end != '\0' || errno != 0 || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool toFlag(const std::string& text, bool& out) {
    if (text != "0" && text != "1") return false;
    out = text == "1";
    return true;
}

// A member name ("panelQuitButton"), or "-" for none.
bool validControlName(const std::string& name) {
    if (name == "-") return true;
    if (name.empty() || name.size() > 64) return false;
    // The allowed characters include no white space, so a name stays one word when its line is
    // split. The cast matters because isalnum is undefined for negative char values.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '[' && c != ']')
            return false;
    return true;
}

// Held as long long so that range checks and the subtraction in add() are done in 64 bits and
// cannot overflow.
constexpr long long kIntMin = -2147483648LL;
constexpr long long kIntMax = 2147483647LL;

} // namespace

// Only a tick directly after another tick of exactly the same length is merged, so the order of
// events is kept.
void GameRecord::add(const InputEvent& event) {
    if (event.kind == InputEvent::Kind::Tick && !events.empty()) {
        InputEvent& last = events.back();
        // Comparing against the remaining room avoids overflowing the count: with event.count 1,
        // the last count must be below 2147483646. When there is no room, a new tick entry is
        // started.
        if (last.kind == InputEvent::Kind::Tick && last.dt == event.dt && last.count < kIntMax - event.count) {
            last.count += event.count;
            return;
        }
    }
    events.push_back(event);
}

// Sets only the length; the kind and count come from InputEvent's own defaults.
void GameRecord::addTick(float dt) {
    InputEvent tick;
    tick.dt = dt;
    add(tick);
}

// The order of the lines is the order parseRecord demands. Bytes that could hold spaces or line
// breaks are written as hex, which keeps each item on one line.
std::string writeRecord(const GameRecord& r) {
    std::ostringstream out;
    const Selection& s = r.selection;
    // A record in screen coordinates is written as version 1, without control names, so one read
    // from version 1 text goes back out in the same form.
    out << "numbrel-record " << (r.screenCoordinates ? 1 : GameRecord::kVersion) << "\n";
    out << "screen " << exact(r.width) << " " << exact(r.height) << "\n";
    out << "start " << (r.startedInFrame ? "in-frame" : "between-frames") << "\n";
    out << "random " << r.randomState << "\n";
    // Empty settings need a placeholder, because the parser expects exactly two words and an empty
    // one would vanish when the line is split.
    out << "settings " << (r.settings.empty() ? std::string("-") : hex(r.settings)) << "\n";
    out << "selection " << s.levelIndex << " " << s.goalType << " " << s.goalTime << " " << s.goalValue << " "
        << s.levelPathCode << " " << (s.endless ? 1 : 0) << " " << s.endlessGoalType << " " << (s.daily ? 1 : 0)
        << " " << s.dailySlot << "\n";
    out << "daily";
    for (int32_t v : s.dailyLevels) out << " " << v;
    for (bool v : s.dailyCompleted) out << " " << (v ? 1 : 0);
    out << "\n";
    out << "calendar " << s.calendar[0] << " " << s.calendar[1] << " " << s.calendar[2] << " "
        << (s.calendarReady ? 1 : 0) << "\n";
    out << "month";
    for (int32_t v : s.monthProgress) out << " " << v;
    out << "\n";
    // A negative track means there is no music line at all. The parser accepts only tracks 0 to
    // 100, so -1 must not be written.
    if (s.musicTrack >= 0) out << "music " << s.musicTrack << " " << (s.musicPlaying ? 1 : 0) << "\n";
    if (!r.fromState.empty()) out << "state " << hex(r.fromState) << "\n";
    out << "events\n";
    for (const InputEvent& e : r.events) {
        const char* name = "tick";
        for (const KindName& k : kKinds)
            if (k.kind == e.kind) name = k.name;
        out << name;
        switch (e.kind) {
        case InputEvent::Kind::Tick:
            out << " " << exact(e.dt);
            // A count of one is left out, so a single tick is "tick 0.5" and three of them are
            // "tick 0.5 3".
            if (e.count != 1) out << " " << e.count;
            break;
        case InputEvent::Kind::TouchBegan:
            out << " " << e.id;
            // The control goes between the touch id and the point, as in "touch-began 0
            // panelQuitButton 12 34"; "-" holds the place when there is none.
            if (!r.screenCoordinates) out << " " << (e.control.empty() ? std::string("-") : e.control);
            out << " " << exact(e.x) << " " << exact(e.y);
            break;
        case InputEvent::Kind::TouchMoved:
        case InputEvent::Kind::TouchEnded:
        case InputEvent::Kind::TouchCancelled:
            out << " " << e.id << " " << exact(e.x) << " " << exact(e.y);
            break;
        case InputEvent::Kind::KeyPressed:
        case InputEvent::Kind::KeyReleased:
        case InputEvent::Kind::ReleaseKey:
            out << " " << e.key;
            break;
        case InputEvent::Kind::ReleaseTap:
            if (!r.screenCoordinates) out << " " << (e.control.empty() ? std::string("-") : e.control);
            out << " " << exact(e.x) << " " << exact(e.y);
            break;
        case InputEvent::Kind::Date:
            out << " " << e.values[0] << " " << e.values[1] << " " << e.values[2];
            break;
        default:
            break;
        }
        out << "\n";
    }
    out << "end\n";
    return out.str();
}

// Returns a record only if the entire text is accepted. On failure the result is empty and error
// holds the line and message. Events are appended as written, without the merging that add() does.
std::optional<GameRecord> parseRecord(const std::string& text, ParseError& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& message) -> std::optional<GameRecord> {
        // A text that stops short names its last line; an empty one has only its first.
        error.line = number > 0 ? number : 1;
        error.message = message;
        return std::nullopt;
    };
    // The header lines come in this order, each exactly once.
    auto header = [&](const char* name, std::vector<std::string>& words) {
        // Each call consumes one line even if the name does not match, so this suits required
        // lines only. The optional lines further down are read by hand and kept for the next test.
        if (!std::getline(in, line)) return false;
        ++number;
        words = split(line);
        return !words.empty() && words[0] == name;
    };

    GameRecord r;
    Selection& s = r.selection;
    std::vector<std::string> w;
    if (!header("numbrel-record", w) || w.size() != 2) return fail("not a game record (no \"numbrel-record\" line)");
    int32_t version = 0;
    if (!toInt(w[1], 0, kIntMax, version)) return fail("unreadable record version");
    if (version != GameRecord::kVersion && version != 1)
        return fail("record version " + w[1] + " is not one this build reads");
    r.screenCoordinates = version == 1;
    if (!header("screen", w) || w.size() != 3 || !toFloat(w[1], r.width) || !toFloat(w[2], r.height) ||
        r.width <= 0.0f || r.height <= 0.0f || r.width > 100000.0f || r.height > 100000.0f)
        return fail("expected \"screen WIDTH HEIGHT\"");
    if (!header("start", w) || w.size() != 2 || (w[1] != "in-frame" && w[1] != "between-frames"))
        return fail("expected \"start in-frame\" or \"start between-frames\"");
    r.startedInFrame = w[1] == "in-frame";
    if (!header("random", w) || w.size() < 2) return fail("expected \"random STATE\"");
    // Taken from the raw line, not the split words, because the state may itself contain spaces.
    // The 7 covers the six letters of "random" and one separator: "random 5 7" gives "5 7".
    r.randomState = line.substr(line.find("random") + 7);
    // A throwaway generator tries the state, so a bad one is reported here with its line and not
    // when the record is played.
    if (engine::Random probe; !probe.importState(r.randomState)) return fail("the random state does not read");
    if (!header("settings", w) || w.size() != 2) return fail("expected \"settings HEX\"");
    if (w[1] != "-" && !unhex(w[1], r.settings)) return fail("settings are not hexadecimal bytes");
    // The decoded values are discarded; this only proves that the bytes decode. The record keeps
    // the bytes themselves.
    if (!r.settings.empty()) {
        std::map<std::string, engine::SettingsValue> values;
        const char* reason = nullptr;
        if (!engine::SettingsStore::decode(r.settings, values, reason))
            return fail(std::string("the settings do not decode: ") + (reason ? reason : "?"));
    }
    if (!header("selection", w) || w.size() != 10) return fail("expected \"selection\" and nine numbers");
    if (!toInt(w[1], -1, 10000, s.levelIndex) || !toInt(w[2], -1, 10000, s.goalType) ||
        !toInt(w[3], kIntMin, kIntMax, s.goalTime) || !toInt(w[4], kIntMin, kIntMax, s.goalValue) ||
        !toInt(w[5], kIntMin, kIntMax, s.levelPathCode) || !toFlag(w[6], s.endless) ||
        !toInt(w[7], 0, 10000, s.endlessGoalType) || !toFlag(w[8], s.daily) || !toInt(w[9], kIntMin, kIntMax, s.dailySlot))
        return fail("a selection number is out of range");
    if (!header("daily", w) || w.size() != 7) return fail("expected \"daily\" and six numbers");
    // Three levels come first, then their three flags, so level i is word 1 + i and its flag word
    // 4 + i; the last pair is words 3 and 6.
    for (int i = 0; i < 3; ++i) {
        if (!toInt(w[1 + i], -1, 10000, s.dailyLevels[i]) || !toFlag(w[4 + i], s.dailyCompleted[i]))
            return fail("a daily number is out of range");
    }
    if (!header("calendar", w) || w.size() != 5) return fail("expected \"calendar YEAR MONTH DAY READY\"");
    for (int i = 0; i < 3; ++i)
        if (!toInt(w[1 + i], kIntMin, kIntMax, s.calendar[i])) return fail("a calendar number is out of range");
    if (!toFlag(w[4], s.calendarReady)) return fail("the calendar's ready flag is not 0 or 1");
    // The limit of 32 words is the name plus 31 numbers. A line with the name alone is accepted
    // and leaves the progress empty.
    if (!header("month", w) || w.size() > 32) return fail("expected \"month\" and at most 31 numbers");
    for (size_t i = 1; i < w.size(); ++i) {
        int32_t v = 0;
        if (!toInt(w[i], kIntMin, kIntMax, v)) return fail("a month number is out of range");
        s.monthProgress.push_back(v);
    }
    // The music line came later: a record without it still reads.
    if (!std::getline(in, line)) return fail("expected \"events\"");
    ++number;
    w = split(line);
    // If this is not a music line, its words stay in w for the state and events tests below, and
    // the track keeps its default.
    if (!w.empty() && w[0] == "music") {
        if (w.size() != 3 || !toInt(w[1], 0, 100, s.musicTrack) || !toFlag(w[2], s.musicPlaying))
            return fail("expected \"music TRACK PLAYING\"");
        if (!std::getline(in, line)) return fail("expected \"events\"");
        ++number;
        w = split(line);
    }
    // A game brought back from its saved state starts there.
    if (!w.empty() && w[0] == "state") {
        // The inner error is dropped, because its line would refer to the saved state's own text
        // and not to this record.
        ParseError stateError;
        if (w.size() != 2 || !unhex(w[1], r.fromState) || !parseSavedGame(r.fromState, stateError))
            return fail("the saved state the record starts from does not read");
        if (!header("events", w)) return fail("expected \"events\"");
    }
    // By now w holds the line after whichever optional lines were present. Music must come before
    // state; the other order ends here.
    if (w.size() != 1 || w[0] != "events") return fail("expected \"events\"");

    bool ended = false;
    // A record is played frame by frame: a few days of frames at most, not years.
    constexpr long long kMostFrames = 60LL * 60 * 60 * 24 * 7;
    // Counts frames, not lines, since one tick line can stand for many. The limit works out to
    // 36,288,000. It is tested after every tick line, so the 64-bit sum cannot overflow.
    long long frames = 0;
    while (std::getline(in, line)) {
        ++number;
        w = split(line);
        // Blank lines are refused everywhere among the events, even after "end". The line break
        // that closes the last line does not produce one.
        if (w.empty()) return fail("empty line");
        if (ended) return fail("text after \"end\"");
        if (w[0] == "end" && w.size() == 1) {
            ended = true;
            continue;
        }
        const KindName* kind = nullptr;
        for (const KindName& k : kKinds)
            if (w[0] == k.name) kind = &k;
        if (!kind) return fail("unknown event \"" + w[0] + "\"");
        InputEvent e;
        e.kind = kind->kind;
        const size_t given = w.size() - 1;
        if (e.kind == InputEvent::Kind::Tick) {
            if (given < 1 || given > 2) return fail("expected \"tick SECONDS [COUNT]\"");
            if (!toFloat(w[1], e.dt) || e.dt < 0.0f || e.dt > 10.0f) return fail("tick length out of range");
            if (given == 2 && !toInt(w[2], 1, kIntMax, e.count)) return fail("tick count out of range");
            frames += e.count;
            if (frames > kMostFrames) return fail("more frames than a week of play");
        } else {
            // Version 2 names the control a touch began on (or a release tapped), before its point.
            const bool named = !r.screenCoordinates && (e.kind == InputEvent::Kind::TouchBegan ||
                                                        e.kind == InputEvent::Kind::ReleaseTap);
            if (named) {
                if (given != static_cast<size_t>(kind->numbers) + 1)
                    return fail(std::string("\"") + kind->name + "\" takes a control and " +
                                std::to_string(kind->numbers) + " numbers");
                // The control is word 2 after a touch id, but word 1 for a tap, which has no id.
                const size_t at = e.kind == InputEvent::Kind::TouchBegan ? 2 : 1;
                if (!validControlName(w[at])) return fail("\"" + w[at] + "\" is no control's name");
                // None is kept as nothing.
                e.control = w[at] == "-" ? std::string() : w[at];
                // With the name taken out, both versions have their numbers in the same positions
                // and share the switch below.
                w.erase(w.begin() + static_cast<long>(at));
            } else if (given != static_cast<size_t>(kind->numbers)) {
                return fail(std::string("\"") + kind->name + "\" takes " + std::to_string(kind->numbers) +
                            " numbers");
            }
            // The word count has been checked against the table, so each index used here exists.
            switch (e.kind) {
            case InputEvent::Kind::TouchBegan:
            case InputEvent::Kind::TouchMoved:
            case InputEvent::Kind::TouchEnded:
            case InputEvent::Kind::TouchCancelled:
                if (!toInt(w[1], 0, 63, e.id) || !toFloat(w[2], e.x) || !toFloat(w[3], e.y))
                    return fail("a touch number is out of range");
                break;
            case InputEvent::Kind::ReleaseTap:
                if (!toFloat(w[1], e.x) || !toFloat(w[2], e.y)) return fail("a tap coordinate does not read");
                break;
            case InputEvent::Kind::KeyPressed:
            case InputEvent::Kind::KeyReleased:
            case InputEvent::Kind::ReleaseKey:
                if (!toInt(w[1], 0, 64, e.key)) return fail("key code out of range");
                break;
            case InputEvent::Kind::Date:
                // Any numbers: the host may answer nonsense, which the game itself refuses.
                if (!toInt(w[1], kIntMin, kIntMax, e.values[0]) || !toInt(w[2], kIntMin, kIntMax, e.values[1]) ||
                    !toInt(w[3], kIntMin, kIntMax, e.values[2]))
                    return fail("a date number is out of range");
                break;
            default:
                break;
            }
        }
        r.events.push_back(e);
    }
    // Moves past the last line read, so a text without its end mark is reported at the line where
    // "end" was due.
    ++number;
    if (!ended) return fail("the record stops before its \"end\" line");
    return r;
}

} // namespace resume
