/*
 * Turns property list XML into a tree of PlistValue in one forward pass, and reads the braced
 * points and rectangles that sprite sheets store as strings. parsePlist runs a Parser whose
 * methods share one cursor over the borrowed text: readTag consumes a single tag, and parseValue
 * takes that opened tag, reads the content and consumes the matching close, recursing for the
 * children of a dict or array. Failure travels up as false, with its reason and line recorded once
 * in PlistError. The geometry functions stand apart, passing a position by reference through small
 * helpers and reporting only true or false.
 */
#include "engine/graphics/PlistReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/core/Utf8.h"

namespace engine {

// Scans in file order with an exact comparison, so the first of two equal keys wins. The pointer
// leads into this value's own vector and dies when that vector changes or is destroyed.
const PlistValue* PlistValue::find(std::string_view key) const {
    if (type != Type::Dict) return nullptr;
    for (const auto& [k, v] : dict)
        if (k == key) return &v;
    return nullptr;
}

namespace {

// Bounds the recursion of parseValue. The outermost value has depth 1, so 64 nested levels pass
// and the 65th is refused.
constexpr int kMaxDepth = 64;

// One tag as readTag found it, attributes dropped. The two flags are never both set, because
// readTag refuses </name/>.
struct Tag {
    std::string name;
    bool closing = false;     // </name>
    bool selfClosing = false; // <name/>
};

class Parser {
public:
    Parser(std::string_view text, PlistError& error) : s_(text), error_(error) {}

    bool parseDocument(PlistValue& out) {
        if (!skipMisc()) return false;
        Tag tag;
        if (!readTag(tag)) return false;
        // Tested before the name, since a leading </plist> would otherwise be taken for the
        // opening tag.
        if (tag.closing) return fail("unexpected closing tag </" + tag.name + ">");
        if (tag.name == "plist") {
            if (tag.selfClosing) return fail("empty <plist>");
            if (!skipMisc()) return false;
            Tag inner;
            if (!readTag(inner)) return false;
            if (inner.closing) return fail("<plist> holds no value");
            if (!parseValue(inner, out, 1)) return false;
            if (!skipMisc()) return false;
            Tag end;
            if (!readTag(end)) return false;
            if (!end.closing || end.name != "plist") return fail("expected </plist>");
        } else if (!parseValue(tag, out, 1)) {
            return false;
        }
        if (!skipMisc()) return false;
        // skipMisc stops at the first thing it does not know, so whatever remains is a second
        // value or stray text.
        if (p_ != s_.size()) return fail("unexpected text after the document");
        return true;
    }

private:
    bool fail(const std::string& message) {
        if (error_.message.empty()) {
            int line = 1;
            for (size_t i = 0; i < p_ && i < s_.size(); ++i)
                if (s_[i] == '\n') ++line;
            error_.line = line;
            error_.message = message;
        }
        return false;
    }

    bool atEnd() const { return p_ >= s_.size(); }
    // substr throws when its start lies beyond the end, so this relies on p_ never exceeding the
    // text size. At exactly the end it compares an empty view.
    bool startsWith(std::string_view prefix) const {
        return s_.substr(p_).substr(0, prefix.size()) == prefix;
    }

    void skipSpace() {
        while (!atEnd() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\n' || s_[p_] == '\r'))
            ++p_;
    }

    // Skips white space, comments, processing instructions and the doctype.
    bool skipMisc() {
        for (;;) {
            skipSpace();
            // Must come before the plain "<!" case, which would end a comment at the first '>'
            // inside it. The search starts after the four opening characters, so the dashes of
            // "<!-->" do not count as the close.
            if (startsWith("<!--")) {
                const size_t end = s_.find("-->", p_ + 4);
                if (end == std::string_view::npos) return fail("unterminated comment");
                p_ = end + 3;
            } else if (startsWith("<?")) {
                const size_t end = s_.find("?>", p_ + 2);
                if (end == std::string_view::npos) return fail("unterminated <?...?>");
                p_ = end + 2;
            } else if (startsWith("<!")) {
                const size_t end = s_.find('>', p_ + 2);
                if (end == std::string_view::npos) return fail("unterminated <!...>");
                p_ = end + 1;
            } else {
                return true;
            }
        }
    }

    static bool isNameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == ':' || c == '.';
    }

    // Expects the cursor on '<' and leaves it just past '>'. For <key a="x>y"/> the name is "key",
    // the quoted '>' is jumped over, and selfClosing is set.
    bool readTag(Tag& tag) {
        tag = Tag{};
        if (atEnd()) return fail("unexpected end of file");
        if (s_[p_] != '<') return fail("expected a tag");
        ++p_;
        if (!atEnd() && s_[p_] == '/') {
            tag.closing = true;
            ++p_;
        }
        const size_t nameStart = p_;
        while (!atEnd() && isNameChar(s_[p_]))
            ++p_;
        if (p_ == nameStart) return fail("malformed tag");
        tag.name = std::string(s_.substr(nameStart, p_ - nameStart));
        // Attributes are skipped, quoted values may hold '>'.
        while (!atEnd() && s_[p_] != '>') {
            const char c = s_[p_];
            if (c == '"' || c == '\'') {
                // Looks for the same quote character that opened the value, so the other kind may
                // appear inside it.
                const size_t end = s_.find(c, p_ + 1);
                if (end == std::string_view::npos) return fail("unterminated attribute");
                p_ = end + 1;
                continue;
            }
            // A new '<' before any '>' means this tag was never finished.
            if (c == '<') return fail("malformed tag <" + tag.name);
            if (c == '/' && p_ + 1 < s_.size() && s_[p_ + 1] == '>') {
                if (tag.closing) return fail("malformed closing tag");
                tag.selfClosing = true;
                // Stops on the '>' itself, so the step after the loop consumes it for both forms
                // of tag.
                ++p_;
                break;
            }
            ++p_;
        }
        if (atEnd()) return fail("unexpected end of file inside <" + tag.name);
        ++p_; // '>'
        return true;
    }

    // Reads character data up to the next '<', decoding entities.
    bool readText(std::string& out) {
        out.clear();
        while (!atEnd() && s_[p_] != '<') {
            const char c = s_[p_];
            if (c != '&') {
                out.push_back(c);
                ++p_;
                continue;
            }
            const size_t end = s_.find(';', p_);
            // Keeps a stray '&' from pairing with a semicolon far away. The longest useful
            // reference fits: in "&#x10FFFF;" the semicolon is 9 characters after the '&'.
            if (end == std::string_view::npos || end - p_ > 12) return fail("malformed entity");
            const std::string_view entity = s_.substr(p_ + 1, end - p_ - 1);
            if (entity == "amp")
                out.push_back('&');
            else if (entity == "lt")
                out.push_back('<');
            else if (entity == "gt")
                out.push_back('>');
            else if (entity == "quot")
                out.push_back('"');
            else if (entity == "apos")
                out.push_back('\'');
            else if (entity.size() >= 2 && entity[0] == '#') {
                const bool hex = entity[1] == 'x' || entity[1] == 'X';
                // strtoul needs a terminated string, which a view into the document is not. For
                // "&#x41;" the digits are "41", read in base 16 as 65, the letter A. A number too
                // large for the type comes back as its maximum and falls to the range check below.
                const std::string digits(entity.substr(hex ? 2 : 1));
                if (digits.empty()) return fail("malformed entity");
                char* stop = nullptr;
                const unsigned long cp = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
                // XML allows no reference to NUL or to a surrogate (half a UTF-16 pair).
                if (*stop != '\0' || cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                    return fail("malformed entity");
                appendUtf8(out, static_cast<char32_t>(cp));
            } else {
                return fail("unknown entity &" + std::string(entity) + ";");
            }
            p_ = end + 1;
        }
        // Text must be ended by a tag, so reaching the end here means the document was cut off.
        if (atEnd()) return fail("unexpected end of file in text");
        return true;
    }

    // Also what refuses markup inside simple elements: in <string>a<b/></string> readText stops at
    // <b/>, which is not the close expected here.
    bool expectClose(const std::string& name) {
        Tag end;
        if (!readTag(end)) return false;
        if (!end.closing || end.name != name) return fail("expected </" + name + ">");
        return true;
    }

    // Text content of a simple element whose opening tag has been read.
    bool readSimple(const Tag& open, std::string& text) {
        text.clear();
        // <string/> counts as empty text. For a number the same form is refused later, by the
        // empty check in parseValue.
        if (open.selfClosing) return true;
        if (!readText(text)) return false;
        return expectClose(open.name);
    }

    // Used for numbers only; strings and keys keep their white space.
    static std::string_view trim(std::string_view v) {
        while (!v.empty() &&
               (v.front() == ' ' || v.front() == '\t' || v.front() == '\n' || v.front() == '\r'))
            v.remove_prefix(1);
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\n' || v.back() == '\r'))
            v.remove_suffix(1);
        return v;
    }

    // On entry the cursor is just past the opening tag, on success just past its close. On failure
    // out may hold a partly built value, which parsePlist keeps from its caller.
    bool parseValue(const Tag& open, PlistValue& out, int depth) {
        if (depth > kMaxDepth) return fail("nesting too deep");
        if (open.closing) return fail("unexpected closing tag </" + open.name + ">");
        out = PlistValue{};
        const std::string& name = open.name;
        if (name == "dict") {
            out.type = PlistValue::Type::Dict;
            if (open.selfClosing) return true;
            for (;;) {
                if (!skipMisc()) return false;
                Tag tag;
                if (!readTag(tag)) return false;
                // Each child consumes its own closing tag, so one met here can only be meant for
                // this dict.
                if (tag.closing) {
                    if (tag.name != "dict") return fail("expected </dict>");
                    return true;
                }
                if (tag.name != "key") return fail("expected <key> in <dict>, found <" + tag.name + ">");
                std::string key;
                if (!readSimple(tag, key)) return false;
                if (!skipMisc()) return false;
                Tag valueTag;
                if (!readTag(valueTag)) return false;
                // parseValue would refuse this too, but here the message can name the key.
                if (valueTag.closing) return fail("key \"" + key + "\" has no value");
                PlistValue value;
                if (!parseValue(valueTag, value, depth + 1)) return false;
                // Duplicate keys are all kept, in order; find settles which one is seen.
                out.dict.emplace_back(std::move(key), std::move(value));
            }
        }
        if (name == "array") {
            out.type = PlistValue::Type::Array;
            if (open.selfClosing) return true;
            for (;;) {
                if (!skipMisc()) return false;
                Tag tag;
                if (!readTag(tag)) return false;
                if (tag.closing) {
                    if (tag.name != "array") return fail("expected </array>");
                    return true;
                }
                PlistValue value;
                if (!parseValue(tag, value, depth + 1)) return false;
                out.array.push_back(std::move(value));
            }
        }
        if (name == "true" || name == "false") {
            out.type = PlistValue::Type::Boolean;
            out.boolean = name == "true";
            out.text = name;
            if (!open.selfClosing) return expectClose(name);
            return true;
        }
        if (name == "string" || name == "date" || name == "data") {
            out.type = PlistValue::Type::String;
            // Dates and data stay as written, undecoded, and can no longer be told from strings by
            // type.
            return readSimple(open, out.text);
        }
        if (name == "integer" || name == "real") {
            out.type = name == "integer" ? PlistValue::Type::Integer : PlistValue::Type::Real;
            std::string text;
            if (!readSimple(open, text)) return false;
            // strtod skips leading white space but stops at trailing, so "12\n" would fail the
            // check for leftover characters without the trim.
            const std::string number(trim(text));
            // strtod sets errno on a range error but does not clear it on success, so an older
            // value would look like a failure.
            errno = 0;
            char* stop = nullptr;
            const double v = std::strtod(number.c_str(), &stop);
            // The empty test is needed: strtod on "" stops at the terminator and would seem to
            // have read everything. The parsed value serves only as a check, and the text is what
            // is kept, so long integers lose no digits.
            if (number.empty() || *stop != '\0' || !std::isfinite(v) || errno == ERANGE)
                return fail("malformed number in <" + name + ">");
            out.text = number;
            return true;
        }
        return fail("unknown element <" + name + ">");
    }

    // Borrowed: the text must outlive the parser. Finished values hold their own copies and do not
    // depend on it.
    std::string_view s_;
    size_t p_ = 0;
    PlistError& error_;
};

// Parses a float at v[pos..], advancing pos; only plain decimal notation.
bool parseNumber(std::string_view v, size_t& pos, float& out) {
    while (pos < v.size() && v[pos] == ' ')
        ++pos;
    const size_t start = pos;
    if (pos < v.size() && (v[pos] == '-' || v[pos] == '+')) ++pos;
    bool digits = false;
    // Gathers everything that could belong to a number and leaves the verdict to strtod. A sign is
    // taken only after an exponent letter, as in "1e-3". Looking back one character is in bounds,
    // since a sign in first place was consumed above. Letters such as those of "nan" or "inf"
    // never get through.
    while (pos < v.size() &&
           ((v[pos] >= '0' && v[pos] <= '9') || v[pos] == '.' || v[pos] == 'e' || v[pos] == 'E' ||
            ((v[pos] == '-' || v[pos] == '+') && (v[pos - 1] == 'e' || v[pos - 1] == 'E')))) {
        if (v[pos] >= '0' && v[pos] <= '9') digits = true;
        ++pos;
    }
    if (!digits) return false;
    const std::string number(v.substr(start, pos - start));
    char* stop = nullptr;
    const double d = std::strtod(number.c_str(), &stop);
    // "1.2.3" is gathered whole, but strtod stops at the second dot, so it is refused. The
    // magnitude limit keeps the conversion to float well within range.
    if (*stop != '\0' || !std::isfinite(d) || std::fabs(d) > 1e9) return false;
    out = static_cast<float>(d);
    while (pos < v.size() && v[pos] == ' ')
        ++pos;
    return true;
}

// Skips spaces before the character but not after it. The position may have moved even when this
// returns false.
bool expectChar(std::string_view v, size_t& pos, char c) {
    while (pos < v.size() && v[pos] == ' ')
        ++pos;
    if (pos >= v.size() || v[pos] != c) return false;
    ++pos;
    return true;
}

bool parsePair(std::string_view v, size_t& pos, float& a, float& b) {
    return expectChar(v, pos, '{') && parseNumber(v, pos, a) && expectChar(v, pos, ',') &&
           parseNumber(v, pos, b) && expectChar(v, pos, '}');
}

std::string_view trimSpaces(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\n' || v.front() == '\r'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\n' || v.back() == '\r'))
        v.remove_suffix(1);
    return v;
}

} // namespace

bool parsePlist(std::string_view text, PlistValue& out, PlistError& error) {
    // Parser::fail records only into an empty error, so one left from an earlier call must be
    // cleared first.
    error = PlistError{};
    Parser parser(text, error);
    // Parsed into a local, so the caller's value is untouched when the document is refused.
    PlistValue value;
    if (!parser.parseDocument(value)) return false;
    out = std::move(value);
    return true;
}

// "{3, 4}" gives 3 and 4. The final position test refuses trailing text, but x and y are already
// written by then, so use them only when this returns true.
bool parsePlistPoint(std::string_view text, float& x, float& y) {
    text = trimSpaces(text);
    size_t pos = 0;
    return parsePair(text, pos, x, y) && pos == text.size();
}

bool parsePlistRect(std::string_view text, float& x, float& y, float& w, float& h) {
    text = trimSpaces(text);
    size_t pos = 0;
    // For "{{2,3},{32,16}}" the outer braces are matched here and each inner pair by parsePair. As
    // with points, a refused string may leave some outputs changed.
    return expectChar(text, pos, '{') && parsePair(text, pos, x, y) && expectChar(text, pos, ',') &&
           parsePair(text, pos, w, h) && expectChar(text, pos, '}') && pos == text.size();
}

} // namespace engine
