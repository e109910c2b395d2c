/*
 * Turns one JSON text into a tree of values that can be looked into by key or index. The free
 * function at the end builds a parser for a single call; the parser walks the text once with one
 * shared position, and each nested object or array is read by recursion straight into its place in
 * the tree. Failure is a plain false passed up through every level, so the output may be partly
 * filled and is only meaningful after true.
 */
#pragma once
// Just enough JSON reading for the tests to look into numbrel's dump lines.

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testjson {

// The kind says which of the other fields holds the data; the rest keep their defaults.
struct Value {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool flag = false;
    double number = 0;
    std::string text;
    std::vector<Value> items;
    std::map<std::string, Value> members;

    // A missing key gives a shared Null value instead of throwing or inserting, so chained lookups
    // need no check at each step.
    const Value& operator[](const std::string& key) const {
        static const Value none;
        auto it = members.find(key);
        return it == members.end() ? none : it->second;
    }
    const Value& operator[](size_t i) const {
        static const Value none;
        return i < items.size() ? items[i] : none;
    }
    // Tells an absent key from one present as null, which look alike through the lookup above.
    bool has(const std::string& key) const { return members.count(key) != 0; }
};

class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}
    // Leftover text after the value is a failure: "{} x" is refused, "{} " is accepted.
    bool parse(Value& out) {
        bool ok = value(out);
        skip();
        return ok && i_ == s_.size();
    }

private:
    void skip() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t'))
            ++i_;
    }
    bool literal(const char* word) {
        std::string w(word);
        if (s_.compare(i_, w.size(), w) != 0) return false;
        i_ += w.size();
        return true;
    }
    bool string(std::string& out) {
        if (i_ >= s_.size() || s_[i_] != '"') return false;
        ++i_;
        while (i_ < s_.size() && s_[i_] != '"') {
            char c = s_[i_++];
            if (c == '\\' && i_ < s_.size()) {
                char e = s_[i_++];
                if (e == 'n')
                    out.push_back('\n');
                else if (e == 't')
                    out.push_back('\t');
                else if (e == 'u') {
                    // This may jump past the end of the text; the bounds checks that follow then
                    // make the string fail as unterminated.
                    i_ += 4; // the tests read no escaped code points
                    out.push_back('?');
                } else
                    out.push_back(e);
            } else {
                out.push_back(c);
            }
        }
        if (i_ >= s_.size()) return false;
        ++i_;
        return true;
    }
    bool value(Value& v) {
        skip();
        if (i_ >= s_.size()) return false;
        char c = s_[i_];
        if (c == '{') {
            v.kind = Value::Object;
            ++i_;
            skip();
            // Emptiness is settled before the loop, which demands a key each round, so "{}" passes
            // and {"a":1,} fails.
            if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
            while (true) {
                skip();
                std::string key;
                if (!string(key)) return false;
                skip();
                if (i_ >= s_.size() || s_[i_++] != ':') return false;
                if (!value(v.members[key])) return false;
                skip();
                if (i_ < s_.size() && s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                return i_ < s_.size() && s_[i_++] == '}';
            }
        }
        if (c == '[') {
            v.kind = Value::Array;
            ++i_;
            skip();
            if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
            while (true) {
                // The reference to the new element stays valid during the recursion, which grows
                // only that element's own children.
                v.items.emplace_back();
                if (!value(v.items.back())) return false;
                skip();
                if (i_ < s_.size() && s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                return i_ < s_.size() && s_[i_++] == ']';
            }
        }
        if (c == '"') {
            v.kind = Value::String;
            return string(v.text);
        }
        if (literal("true")) return v.kind = Value::Bool, v.flag = true, true;
        if (literal("false")) return v.kind = Value::Bool, v.flag = false, true;
        if (literal("null")) return v.kind = Value::Null, true;
        char* end = nullptr;
        v.number = std::strtod(s_.c_str() + i_, &end);
        // No characters consumed means no number here, which is also how unknown words and a stray
        // "]" after a comma are refused.
        if (end == s_.c_str() + i_) return false;
        v.kind = Value::Number;
        i_ = static_cast<size_t>(end - s_.c_str());
        return true;
    }
    // Held by reference, so the text must outlive the parser.
    const std::string& s_;
    size_t i_ = 0;
};

inline bool parse(const std::string& text, Value& out) {
    return Parser(text).parse(out);
}

} // namespace testjson
