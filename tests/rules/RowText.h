#pragma once
// Rows written as text for the tables: numbers, "S" stuck, "M" mimic, "*" star, "." empty;
// slots not written are empty. "5 6 S" is 5 in slot 0, 6 in slot 1, a stuck tile in slot 2.

#include <sstream>
#include <string>

#include "rules/BoardState.h"

namespace rules_test {

inline rules::Tile tileOf(const std::string& word) {
    // Flags may combine: "S*" is a stuck tile the star conversion turned.
    rules::Tile tile;
    std::string number;
    for (char c : word) {
        if (c == 'S') {
            tile.stuck = true;
        } else if (c == 'M') {
            tile.mimic = true;
        } else if (c == '*') {
            tile.star = true;
        } else if (c != '.') {
            number += c;
        }
    }
    if (!number.empty()) tile.number = static_cast<int8_t>(std::stoi(number));
    return tile;
}

inline rules::Row rowOf(const std::string& text) {
    rules::Row row{};
    std::istringstream in(text);
    std::string word;
    for (size_t i = 0; i < row.size() && in >> word; ++i)
        row[i] = tileOf(word);
    return row;
}

inline std::string textOf(const rules::Tile& t) {
    std::string s;
    if (t.stuck) s += "S";
    if (t.mimic) s += "M";
    if (t.star) s += "*";
    if (t.number != 0) s += std::to_string(t.number);
    return s.empty() ? "." : s;
}

/// The row back as text, trailing empty slots left out.
inline std::string textOf(const rules::Row& row) {
    size_t last = row.size();
    while (last > 0 && textOf(row[last - 1]) == ".")
        --last;
    std::string s;
    for (size_t i = 0; i < last; ++i) {
        if (i) s += ' ';
        s += textOf(row[i]);
    }
    return s;
}

/// A board of a goal type with its rows' contents (up, right, down, left) and lock flags.
inline rules::BoardState boardOf(int goalType, const std::string& up, const std::string& right = "",
                                 const std::string& down = "", const std::string& left = "",
                                 int goalValue = 100000) {
    rules::GameSetup setup;
    setup.goalType = goalType;
    setup.goalValue = goalValue;
    setup.levelIndex = 20;
    rules::BoardState state = rules::makeBoard(setup);
    state.rows = {rowOf(up), rowOf(right), rowOf(down), rowOf(left)};
    return state;
}

} // namespace rules_test
