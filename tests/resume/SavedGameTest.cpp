// The state a game in progress is kept as: what it writes reads back as it was, including what
// only some games have (tile kinds held back while a teaching tile is dealt, a track part-way).

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Random.h"
#include "resume/SavedGame.h"
#include "rules/BoardState.h"

namespace {

resume::SavedGame aGame() {
    rules::GameSetup setup;
    setup.goalType = 0;
    setup.goalValue = 4500;
    setup.levelIndex = 9;
    resume::SavedGame g;
    g.board = rules::makeBoard(setup);
    g.selection.levelIndex = 9;
    g.selection.musicTrack = 3;
    g.selection.musicPlaying = true;
    g.randomState = engine::Random(5).exportState();
    return g;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(SavedGame, WhatOnlySomeGamesHoldReadsBackAsItWas) {
    struct Case {
        const char* name;
        void (*change)(resume::SavedGame&);
    };
    const Case cases[] = {
        {"a plain game", [](resume::SavedGame&) {}},
        // A daily level deals its first tiles with the other kinds held back at -1.
        {"kinds held back",
         [](resume::SavedGame& g) {
             g.board.chances = {-3, 5, -1, 3, -1};
         }},
        {"a track part-way", [](resume::SavedGame& g) { g.musicPosition = 9.2666671499609947; }},
        {"music stopped", [](resume::SavedGame& g) { g.selection.musicPlaying = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resume::SavedGame g = aGame();
        c.change(g);
        resume::ParseError error;
        const std::string text = resume::writeSavedGame(g);
        const auto back = resume::parseSavedGame(text, error);
        ASSERT_TRUE(back) << "line " << error.line << ": " << error.message << "\n" << text;
        EXPECT_EQ(*back, g);
    }
}

TEST(SavedGame, AStateWithoutTheTracksPositionHearsItFromTheStart) {
    resume::SavedGame g = aGame();
    g.musicPosition = 12.5;
    const std::string text = resume::writeSavedGame(g);
    ASSERT_NE(text.find("\nmusic 3 1 12.5\n"), std::string::npos) << text;
    resume::ParseError error;
    const auto back = resume::parseSavedGame(replaced(text, "\nmusic 3 1 12.5\n", "\nmusic 3 1\n"), error);
    ASSERT_TRUE(back) << error.message;
    EXPECT_EQ(back->musicPosition, 0.0);
    for (const char* bad : {"\nmusic 3 1 -2\n", "\nmusic 3 1 x\n", "\nmusic 3 1 2 3\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(resume::parseSavedGame(replaced(text, "\nmusic 3 1 12.5\n", bad), error));
    }
    // Below -1 no rule deals.
    ASSERT_NE(text.find("\nchances -3 5 3 "), std::string::npos) << text;
    EXPECT_FALSE(resume::parseSavedGame(replaced(text, "\nchances -3 5 3 ", "\nchances -3 5 -2 "), error));
}

} // namespace
