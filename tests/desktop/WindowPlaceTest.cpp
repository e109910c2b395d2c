// The window's last size and place in the data folder: read back as written, and a damaged or
// hand-edited file never opens a window off every screen or too small to use.
#include <gtest/gtest.h>

#include <fstream>

#include "WindowPlace.h"
#include "support/GameFixture.h"

namespace {

using desktop::WindowPlace;

TEST(WindowPlace, ReadsFourSaneNumbersAndRefusesEverythingElse) {
    struct Case {
        const char* text;
        std::optional<WindowPlace> place;
    } cases[] = {
        {"100 50 540 960\n", WindowPlace{100, 50, 540, 960}},
        {"-1920 0 1280 720", WindowPlace{-1920, 0, 1280, 720}}, // a screen left of the main one
        {"  7\t8\r\n600 900  ", WindowPlace{7, 8, 600, 900}},
        {"0 0 240 240", WindowPlace{0, 0, 240, 240}},
        {"0 0 239 960", std::nullopt},    // smaller than the game allows
        {"0 0 540 99999", std::nullopt},  // larger than any screen
        {"99999 0 540 960", std::nullopt}, // far off every desktop
        {"0 0 540", std::nullopt},
        {"0 0 540 960 1", std::nullopt},
        {"0 0 540x960 1", std::nullopt},
        {"0 0 5e2 960", std::nullopt},
        {"a b c d", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktop::parseWindowPlace(c.text), c.place) << '"' << c.text << '"';
    const WindowPlace place{-3, 12, 820, 1180};
    EXPECT_EQ(desktop::parseWindowPlace(desktop::formatWindowPlace(place)), place);
}

TEST(WindowPlace, IsKeptInTheDataFolderAndADamagedFileIsIgnored) {
    gametest::ScratchFolder folder;
    EXPECT_FALSE(desktop::loadWindowPlace(folder.path())) << "no file yet";
    ASSERT_TRUE(desktop::saveWindowPlace(folder.path(), WindowPlace{40, 30, 600, 1000}));
    EXPECT_EQ(desktop::loadWindowPlace(folder.path()), (WindowPlace{40, 30, 600, 1000}));

    std::ofstream(folder.path() + "/" + desktop::kWindowPlaceFile) << "40 30 600";
    EXPECT_FALSE(desktop::loadWindowPlace(folder.path()));
    EXPECT_FALSE(desktop::saveWindowPlace("", WindowPlace{0, 0, 540, 960})) << "no folder: nothing kept";
    EXPECT_FALSE(desktop::saveWindowPlace(folder.path() + "/missing/deeper", WindowPlace{0, 0, 540, 960}));
}

} // namespace
