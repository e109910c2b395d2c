// The window draws what the phone library draws: the window's picture at each dump of a script
// against the simulator's picture of the same script through the same GL renderer
// (numbrel-sim-picture, which the library's pictures equal pixel for pixel). The window runs on
// the clock and draws the frame after its dump, so the background's drifting icons and the
// turning gear have moved a little; the buttons and the text have not. Skipped only where there
// is no Xvfb; a desktop build without the simulator's pictures fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "MiniJson.h"
#include "VirtualDisplay.h"
#include "engine/backends/gl/Frame.h"
#include "engine/graphics/PngImage.h"
#include "support/GameFixture.h"

#if defined(NUMBREL_DESKTOP_BINARY) && !defined(NUMBREL_SIM_PICTURE_BINARY)

TEST(WindowPicture, NeedsTheSimulatorsPictures) {
    FAIL() << "the desktop build has no numbrel-sim-picture to compare the window with "
              "(tests/jvm/CMakeExtras.cmake)";
}

#elif defined(NUMBREL_DESKTOP_BINARY)

namespace {

using testjson::Value;

// The agreement asked for: a pixel differs when a channel is off by more than kChannelSlack of
// 255 (rounding in the scaled letterbox and blending); fewer than kMovingShare of all pixels
// may differ (measured: 0.6 % on the title, 1.5 % on a level's panel, all in the moving
// background), and none inside the fixed foreground (the named buttons' boxes), where nothing
// moves between the two frames.
constexpr int kChannelSlack = 8;
constexpr double kMovingShare = 0.03;

struct Picture {
    engine::DecodedImage image;
    bool read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return in && engine::decodePng(bytes.str(), path, image);
    }
};

/// A box of surface pixels, origin top left.
struct PixelBox {
    int x0, y0, x1, y1;
};

struct Comparison {
    long differing = 0;        ///< pixels off by more than the slack anywhere
    long differingInFixed = 0; ///< of those, inside a fixed box
    double share = 0;
    bool agrees() const { return share < kMovingShare && differingInFixed == 0; }
};

Comparison compare(const engine::DecodedImage& a, const engine::DecodedImage& b,
                   const std::vector<PixelBox>& fixed) {
    Comparison c;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const size_t i =
                (static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 4;
            int off = 0;
            for (size_t k = 0; k < 3; ++k)
                off = std::max(off, std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k])));
            if (off <= kChannelSlack) continue;
            ++c.differing;
            for (const PixelBox& box : fixed)
                if (x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1) {
                    ++c.differingInFixed;
                    break;
                }
        }
    c.share = static_cast<double>(c.differing) / (static_cast<double>(a.width) * a.height);
    return c;
}

/// Where the game's picture sits on a surface, in whole pixels from the top left, as the shared
/// renderer places its viewport: the window's screenshot is that box alone.
PixelBox pictureBox(int width, int height) {
    const engine::Size game = engine::portraitFrame(engine::Size(float(width), float(height)));
    const engine::Letterbox box = engine::Letterbox::fit(game, float(width), float(height));
    const int w = std::max(1, int(box.width + 0.5f)), h = std::max(1, int(box.height + 0.5f));
    const int x0 = (width - w) / 2, bottom = (height - h) / 2;
    return {x0, height - bottom - h, x0 + w, height - bottom};
}

/// The simulator's whole surface cut to the picture's box; false when a bar beside it is not black.
bool cutToPicture(const engine::DecodedImage& surface, const PixelBox& box, engine::DecodedImage& picture) {
    picture.width = box.x1 - box.x0;
    picture.height = box.y1 - box.y0;
    picture.rgba.clear();
    bool barsBlack = true;
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x) {
            const uint8_t* p = &surface.rgba[(size_t(y) * size_t(surface.width) + size_t(x)) * 4];
            if (x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1)
                picture.rgba.insert(picture.rgba.end(), p, p + 4);
            else if (p[0] || p[1] || p[2])
                barsBlack = false;
        }
    return barsBlack;
}

class WindowPicture : public testproc::WindowSuite {
protected:
    std::string file(const std::string& name) const { return scratch.path() + "/" + name; }
    std::string text(const std::string& name) const {
        std::ifstream in(file(name));
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    /// Runs `body` (set-up lines, then "shot" where a picture is wanted) in the window of
    /// width x height and in the simulator; fills the pictures and the window's dumps.
    void run(int width, int height, const std::string& body) {
        std::string window =
            "seed 7\nsize " + std::to_string(width) + " " + std::to_string(height) + "\nlang en\n";
        std::string sim = window;
        std::istringstream lines(body);
        std::string line;
        int shots = 0;
        while (std::getline(lines, line)) {
            if (line == "shot") {
                char name[32];
                std::snprintf(name, sizeof name, "sim-%03d.png", ++shots);
                window += "dump\n";
                sim += "picture " + file(name) + "\n";
            } else {
                window += line + "\n";
                sim += line + "\n";
            }
        }
        std::ofstream(file("window.txt")) << window;
        std::ofstream(file("sim.txt")) << sim;

        testproc::ChildProcess::Options simOptions;
        simOptions.environment = {"EGL_PLATFORM=surfaceless"};
        simOptions.stderrFile = file("sim.log");
        ASSERT_EQ(testproc::run({NUMBREL_SIM_PICTURE_BINARY, file("sim.txt")}, simOptions, 120), 0)
            << text("sim.log");

        testproc::ChildProcess game;
        testproc::ChildProcess::Options options;
        options.environment = {"DISPLAY=" + displayName()};
        options.captureStdout = true;
        options.stderrFile = file("numbrel.log");
        // A fresh data folder for each run, as the simulator's game starts with none.
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        ASSERT_TRUE(game.start({NUMBREL_DESKTOP_BINARY, "--size", size, "--data-dir", file("data-" + size),
                                "--mute", "--script", file("window.txt"), "--shot-at-dumps", file("window"),
                                "--exit-after", "40"},
                               options));
        dumps.assign(static_cast<size_t>(shots), Value());
        for (Value& dump : dumps) {
            std::string json;
            ASSERT_TRUE(game.readLine(json, 30)) << text("numbrel.log");
            ASSERT_TRUE(testjson::parse(json, dump)) << json;
        }
        ASSERT_EQ(game.wait(20), 0) << text("numbrel.log");

        windowShots.assign(static_cast<size_t>(shots), Picture());
        simShots.assign(static_cast<size_t>(shots), Picture());
        for (int i = 0; i < shots; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "-%03d.png", i + 1);
            ASSERT_TRUE(windowShots[static_cast<size_t>(i)].read(file("window") + name))
                << text("numbrel.log");
            Picture surface;
            ASSERT_TRUE(surface.read(file("sim") + name));
            ASSERT_EQ(surface.image.width, width);
            ASSERT_EQ(surface.image.height, height);
            EXPECT_TRUE(cutToPicture(surface.image, pictureBox(width, height), simShots[size_t(i)].image))
                << "the simulator's bars are black";
            ASSERT_EQ(windowShots[size_t(i)].image.width, simShots[size_t(i)].image.width);
            ASSERT_EQ(windowShots[size_t(i)].image.height, simShots[size_t(i)].image.height);
        }
    }

    /// The named buttons of a dump as boxes of the picture's pixels, through the letterbox.
    static std::vector<PixelBox> fixedBoxes(const Value& dump, const std::vector<std::string>& names,
                                            int width, int height) {
        const engine::Size game = engine::portraitFrame(engine::Size(float(width), float(height)));
        const engine::Letterbox box = engine::Letterbox::fit(game, float(width), float(height));
        const PixelBox picture = pictureBox(width, height);
        std::vector<PixelBox> boxes;
        for (const std::string& name : names) {
            const Value& b = dump["buttons"][name];
            EXPECT_EQ(b.items.size(), 4u) << "no button " << name << " in the dump";
            if (b.items.size() != 4) continue;
            const engine::Vec2 topLeft =
                box.toSurface({float(b[0].number), float(b[1].number + b[3].number)}, game);
            const engine::Vec2 bottomRight =
                box.toSurface({float(b[0].number + b[2].number), float(b[1].number)}, game);
            // Only the button's face: its rounded corners and its shadow let the drifting
            // background show through, and a box edge there made the check fail under load.
            const int x0 = int(std::ceil(topLeft.x)) - picture.x0,
                      y0 = int(std::ceil(topLeft.y)) - picture.y0;
            const int x1 = int(bottomRight.x) - picture.x0, y1 = int(bottomRight.y) - picture.y0;
            const int inset = std::min(x1 - x0, y1 - y0) / 5;
            boxes.push_back({x0 + inset, y0 + inset, x1 - inset, y1 - inset});
        }
        return boxes;
    }

    gametest::ScratchFolder scratch;
    std::vector<Value> dumps;
    std::vector<Picture> windowShots, simShots;
};

TEST_F(WindowPicture, TheTitleAndALevelsPanelAgreeWithTheSimulatorInPortraitAndLandscape) {
    struct Case {
        int width, height;
    };
    for (const Case& c : {Case{540, 960}, Case{1280, 720}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Ten levels played, so the game opens on the title's menu.
        run(c.width, c.height, "setting oeerf003 int 10\nstart\nwait 3\nshot\nlevel 5\nwait 1.5\nshot\n");
        if (HasFatalFailure()) return;
        const std::vector<std::vector<std::string>> fixed = {
            {"levelsButton", "endlessButton", "optionsButton", "creditsButton"}, {"startButton"}};
        std::vector<Comparison> same;
        for (size_t i = 0; i < 2; ++i) {
            const std::vector<PixelBox> boxes = fixedBoxes(dumps[i], fixed[i], c.width, c.height);
            same.push_back(compare(windowShots[i].image, simShots[i].image, boxes));
            EXPECT_TRUE(same.back().agrees()) << "picture " << i + 1 << ": " << same.back().differing
                                              << " pixels differ (" << same.back().share * 100 << " %), "
                                              << same.back().differingInFixed << " of them on a fixed button";
        }
        // The measure tells states apart: the title against the level's panel fails it.
        const Comparison other = compare(windowShots[0].image, simShots[1].image,
                                         fixedBoxes(dumps[1], fixed[1], c.width, c.height));
        EXPECT_FALSE(other.agrees()) << "the title and the level's panel pass for the same picture";
        std::printf(
            "%dx%d: title %.2f %%, level's panel %.2f %%, title against the panel %.2f %% of pixels differ\n",
            c.width, c.height, same[0].share * 100, same[1].share * 100, other.share * 100);
    }
}

} // namespace

#endif
