// What the window does before it exists: the first sheets read ahead are the ones the launch
// then loads, for every kind of window and language; and SDL's start forks no bus launcher
// where no session bus is announced, while a bus that is announced is left alone.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "FirstSheets.h"
#include "Simulator.h"
#include "engine/core/FileUtils.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/graphics/TextureCache.h"

#ifdef NUMBREL_HAVE_DESKTOP
#include "engine/backends/sdl/SessionBus.h"
#endif

namespace {

// Each case starts from a process's caches: nothing loaded, nothing read ahead, no runner.
class FirstSheets : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        engine::TextureCache::get().setDecodeRunner({});
        engine::TextureCache::get().removeAllTextures();
        engine::SpriteFrameCache::get().removeSpriteFrames();
        engine::FileUtils::get().setResourceRoot(NUMBREL_TEST_BINARY_DIR "/assets");
        engine::FileUtils::get().setSearchPaths({});
    }
};

TEST_F(FirstSheets, WhatIsReadAheadIsWhatTheLaunchTakes) {
    struct Case {
        engine::Size window;
        const char* language;
    };
    // A phone, a tall phone, a tablet and a landscape window; a language in bitmap fonts and
    // one in outline fonts.
    for (const Case& c : {Case{{540, 960}, "en"}, Case{{1080, 2400}, "fr"}, Case{{1536, 2048}, "zh"},
                          Case{{1280, 720}, "en"}, Case{{1080, 2400}, "ja"}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.window.width)) + "x" +
                     std::to_string(static_cast<int>(c.window.height)) + " " + c.language);
        clear();
        engine::TextureCache::get().setDecodeRunner([](std::function<void()> task) { task(); });
        const int started = desktop::prefetchFirstSheets(c.window, c.language);
        EXPECT_EQ(started, static_cast<int>(desktop::firstSheets(c.language).size()));
        EXPECT_TRUE(engine::FileUtils::get().getSearchPaths().empty()) << "the folders are left as they were";

        sim::Simulator simulator;
        simulator.setSize(c.window);
        simulator.setLanguage(c.language);
        ASSERT_TRUE(simulator.start());
        simulator.wait(0.5);
        for (const std::string& sheet : desktop::firstSheets(c.language)) {
            const engine::Texture* texture = engine::TextureCache::get().getTextureForKey(sheet);
            ASSERT_NE(texture, nullptr) << sheet << " is not loaded by the launch";
            EXPECT_FALSE(texture->isBroken()) << sheet;
        }
        EXPECT_EQ(engine::TextureCache::get().dropUnclaimedPrefetches(), 0u) << "read ahead, then not taken";
    }
}

TEST_F(FirstSheets, NothingForAWindowOfNoSizeOrWithoutARunner) {
    EXPECT_EQ(desktop::prefetchFirstSheets({540, 960}, "en"), 0) << "no decode runner";
    engine::TextureCache::get().setDecodeRunner([](std::function<void()> task) { task(); });
    EXPECT_EQ(desktop::prefetchFirstSheets({0, 0}, "en"), 0);
    EXPECT_EQ(engine::TextureCache::get().dropUnclaimedPrefetches(), 0u);
}

#ifdef NUMBREL_HAVE_DESKTOP
TEST(SessionBus, AnAddressOnlyWhereNoBusIsAnnounced) {
    struct Case {
        const char* address; // DBUS_SESSION_BUS_ADDRESS, null when unset
        const char* runtime; // XDG_RUNTIME_DIR, null when unset
        bool socketThere;    // $XDG_RUNTIME_DIR/bus is a socket
        bool overridden;
    };
    const Case cases[] = {
        {"unix:path=/run/user/1000/bus", "/run/user/1000", true, false},
        {"unix:abstract=/tmp/dbus-x", nullptr, false, false}, // announced, even with no runtime folder
        {nullptr, "/run/user/1000", true, false},             // libdbus's own default finds it
        {"", "/run/user/1000", true, false},
        {nullptr, "/run/user/1000", false, true}, // a runtime folder without a bus
        {nullptr, nullptr, false, true},          // a bare virtual display
        {"", "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address ? c.address : "(unset)") + " " +
                     (c.runtime ? c.runtime : "(unset)"));
        std::map<std::string, const char*> env = {{"DBUS_SESSION_BUS_ADDRESS", c.address},
                                                  {"XDG_RUNTIME_DIR", c.runtime}};
        std::string askedSocket;
        const std::string result = engine::sessionBusOverride(
            [&](const char* name) { return env.count(name) ? env[name] : nullptr; },
            [&](const std::string& path) {
                askedSocket = path;
                return c.socketThere;
            });
        EXPECT_EQ(result, c.overridden ? std::string(engine::kNoSessionBus) : std::string());
        if (!c.address && c.runtime && *c.runtime) {
            EXPECT_EQ(askedSocket, std::string(c.runtime) + "/bus");
        }
    }
}
#endif

} // namespace
