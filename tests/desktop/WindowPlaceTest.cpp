// The window's last size and place in the data folder: read back as written, and a damaged or
// hand-edited file never opens a window off every screen or too small to use.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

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
        {"0 0 239 960", std::nullopt},     // smaller than the game allows
        {"0 0 540 99999", std::nullopt},   // larger than any screen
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

// Whatever stands in window.txt's place opens the default window at once, and the next save
// puts a file of its own there rather than writing through a link.
TEST(WindowPlace, AFileOfTheWrongKindOpensTheDefaultWindow) {
    namespace fs = std::filesystem;
    gametest::ScratchFolder folder;
    const std::string path = folder.path() + "/" + desktop::kWindowPlaceFile;
    const std::string target = folder.path() + "/elsewhere.txt";
    std::ofstream(target) << "kept as it is";
    const std::function<void()> odd[] = {
        [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
        [&] { fs::create_symlink("/dev/zero", path); },
        [&] { fs::create_directories(path); },
        [&] { std::ofstream(path) << std::string(100000, '1'); },
    };
    for (const auto& make : odd) {
        fs::remove_all(path);
        make();
        EXPECT_FALSE(desktop::loadWindowPlace(folder.path()));
    }
    fs::remove_all(path);
    fs::create_symlink(target, path);
    ASSERT_TRUE(desktop::saveWindowPlace(folder.path(), WindowPlace{40, 30, 600, 1000}));
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(desktop::loadWindowPlace(folder.path()), (WindowPlace{40, 30, 600, 1000}));
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept as it is");
}

} // namespace
