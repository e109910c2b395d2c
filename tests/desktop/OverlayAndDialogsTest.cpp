// The host's messages on the desktop: the toast drawn over the game and fading away by itself,
// and the dialogs of automated runs, which are recorded and answered without ever blocking.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ToastOverlay.h"
#include "engine/core/DrawList.h"
#include "hosts/desktop/DesktopHost.h"
#include "support/GameFixture.h"
#ifdef NUMBREL_HAVE_DESKTOP
#include "SdlDialogs.h"
#endif

namespace {

class Toast : public GameFixture {
protected:
    desktop::ToastOverlay toast;
    engine::DrawList frame(double dt) {
        engine::DrawList list;
        toast.append(list, dt);
        return list;
    }
};

TEST_F(Toast, ShowsOverTheGameThenFadesAndGoes) {
    toast.show("No date could be found. Try again later.", engine::Size(540, 960));
    ASSERT_TRUE(toast.isShowing());
    engine::DrawList first = frame(0.1);
    ASSERT_GT(first.quads().size(), 10u); // a backdrop and the letters
    EXPECT_EQ(first.quads()[0].texture, nullptr);
    const uint8_t fadingIn = first.quads()[0].color.a;
    engine::DrawList later = frame(1.0);
    EXPECT_GT(later.quads()[0].color.a, fadingIn);
    // Near the bottom of the screen, inside it.
    for (const auto& q : later.quads())
        for (const auto& c : q.corners) {
            EXPECT_GE(c.x, 0.0f);
            EXPECT_LE(c.x, 540.0f);
            EXPECT_LT(c.y, 480.0f);
        }
    EXPECT_TRUE(frame(desktop::ToastOverlay::kShowSeconds).quads().empty());
    EXPECT_FALSE(toast.isShowing());
    EXPECT_TRUE(frame(0.1).quads().empty());
    EXPECT_EQ(missingAssets(), 0);
}

TEST_F(Toast, ANewMessageReplacesTheOneShowingAndCjkTextHasItsFont) {
    toast.show("first", engine::Size(540, 960));
    frame(2.0);
    toast.show("日付を取得できませんでした", engine::Size(540, 960));
    EXPECT_EQ(toast.text(), "日付を取得できませんでした");
    // The new message starts its own time: still there after the old one would have gone.
    EXPECT_FALSE(frame(1.0).quads().empty());
    EXPECT_EQ(missingAssets(), 0);
    toast.show("", engine::Size(540, 960));
    EXPECT_FALSE(toast.isShowing());
}

// The host's no-date message in every language it ships: each script gets a face that has it.
TEST_F(Toast, TheNoDateMessageOfEveryLanguageIsDrawnWithoutAMissingGlyph) {
    for (const char* table : {"en", "de", "es", "fr", "it", "pt", "ru", "ja", "ko", "zh-Hans", "zh-Hant"}) {
        std::ifstream in(std::string(NUMBREL_SOURCE_DIR) + "/hosts/desktop/strings/" + table + ".txt");
        std::stringstream contents;
        contents << in.rdbuf();
        const std::string text = DesktopHost::parseStrings(contents.str())["NO_INTERNET"];
        ASSERT_FALSE(text.empty()) << table;
        logLines.clear();
        toast.show(text, engine::Size(540, 960));
        EXPECT_GT(frame(1.0).quads().size(), 10u) << table;
        EXPECT_FALSE(logContains("no glyph")) << table << ": " << text;
    }
    EXPECT_EQ(missingAssets(), 0);
}

// The line that says a replay is playing: it stays as long as the replay, along the bottom edge
// under the board's buttons, until it is hidden.
TEST_F(Toast, ASteadyLineStaysAtTheBottomUntilHidden) {
    toast.show("a message", engine::Size(540, 960));
    toast.showSteady("REPLAY OF A GAME PLAYED BEFORE", engine::Size(540, 960));
    frame(desktop::ToastOverlay::kFadeSeconds);
    for (double t = 0; t < 3 * desktop::ToastOverlay::kShowSeconds; t += 1.0) {
        const engine::DrawList list = frame(1.0);
        ASSERT_GT(list.quads().size(), 10u) << t;
        EXPECT_EQ(list.quads()[0].color.a, 220) << "the backdrop at its full opacity";
        for (const auto& q : list.quads())
            for (const auto& c : q.corners)
                EXPECT_LT(c.y, 0.07f * 960.0f);
    }
    toast.hide();
    EXPECT_FALSE(toast.isShowing());
    EXPECT_TRUE(frame(0.1).quads().empty());
    // A message shown after it times out as usual.
    toast.showSteady("REPLAY", engine::Size(540, 960));
    toast.show("a message", engine::Size(540, 960));
    EXPECT_TRUE(frame(desktop::ToastOverlay::kShowSeconds).quads().empty());
}

TEST_F(Toast, TheReplayTextsOfEveryLanguageAreDrawnWithoutAMissingGlyph) {
    for (const char* table : {"en", "de", "es", "fr", "it", "pt", "ru", "ja", "ko", "zh-Hans", "zh-Hant"}) {
        std::ifstream in(std::string(NUMBREL_SOURCE_DIR) + "/hosts/desktop/strings/" + table + ".txt");
        std::stringstream contents;
        contents << in.rdbuf();
        auto texts = DesktopHost::parseStrings(contents.str());
        for (const char* key : {"REPLAY_SIGN", "REPLAY_LIVE"}) {
            ASSERT_FALSE(texts[key].empty()) << table << " " << key;
            logLines.clear();
            toast.showSteady(texts[key], engine::Size(540, 960));
            EXPECT_GT(frame(1.0).quads().size(), 5u) << table << " " << key;
            EXPECT_FALSE(logContains("no glyph")) << table << ": " << texts[key];
        }
    }
    EXPECT_EQ(missingAssets(), 0);
}

#ifdef NUMBREL_HAVE_DESKTOP
TEST_F(Toast, AutomatedDialogsAreRecordedAndAnsweredWithoutQuitting) {
    desktop::SdlDialogs dialogs(desktop::SdlDialogs::Mode::Automated);
    bool quit = false;
    dialogs.setQuitAction([&] { quit = true; });
    dialogs.showQuitConfirmation({"Numbrel", "Quit?", "Quit", "Cancel"});
    dialogs.showRatingPrompt({"Rate", "Rate it?", "Rate", "Not now"});
    dialogs.showToast("no date");
    dialogs.showInformation("Achievements", "basics");
    // Nothing shows in the middle of the game's own call: only between frames.
    EXPECT_TRUE(dialogs.shown().empty());
    dialogs.showPending(nullptr, engine::Size(540, 960));
    EXPECT_EQ(dialogs.shown(),
              (std::vector<std::string>{"quit", "rating", "toast:no date", "info:Achievements"}));
    EXPECT_FALSE(quit);
    EXPECT_TRUE(dialogs.toast().isShowing());
    tick();
    EXPECT_FALSE(engine::Director::get().isEndRequested());
}
#endif

} // namespace
