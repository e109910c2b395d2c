// numbrel's command line: what each option sets, and every malformed argument refused with a
// message naming it rather than guessed at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"
#include "support/CaseText.h"

namespace {

using desktop::DesktopOptions;
using desktop::ParseOutcome;

// Takes the arguments without the program's name, so a braced list in a test is the whole command
// line.
ParseOutcome parse(const std::vector<std::string>& args, DesktopOptions& options, std::string& error) {
    return desktop::parseCommandLine(args, options, error);
}

TEST(CommandLine, NoArgumentsGiveThePortraitWindowAndDefaults) {
    DesktopOptions o;
    std::string error;
    // An assertion that stops the test, since the fields mean little after a failed parse.
    ASSERT_EQ(parse({}, o, error), ParseOutcome::Run);
    EXPECT_EQ(o.windowSize, engine::Size(540, 960));
    EXPECT_FALSE(o.windowSizeGiven);
    EXPECT_TRUE(o.dataDir.empty());
    EXPECT_FALSE(o.seed);
    EXPECT_FALSE(o.fullscreen);
    EXPECT_FALSE(o.mute);
    // The two times are optional values, read with a star in the next test, so false here means
    // not given rather than zero seconds.
    EXPECT_FALSE(o.exitAfter);
    EXPECT_FALSE(o.screenshotAfter);
}

TEST(CommandLine, EveryOptionLandsInItsField) {
    DesktopOptions o;
    std::string error;
    // All options share one line, so each must consume exactly its own values: --screenshot-after
    // takes two, --mute none. An option taking one too many would swallow its neighbour.
    ASSERT_EQ(parse({"--size", "720x1280", "--data-dir", "/tmp/n d", "--lang", "zh-CN", "--seed",
                     "4294967295", "--fullscreen", "--mute", "--screenshot-after", "2.5", "/tmp/shot.png",
                     "--script", "play.txt", "--shot-at-dumps", "/tmp/g/menus", "--exit-after", "10"},
                    o, error),
              ParseOutcome::Run)
        << error;
    EXPECT_EQ(o.windowSize, engine::Size(720, 1280));
    EXPECT_TRUE(o.windowSizeGiven);
    EXPECT_EQ(o.dataDir, "/tmp/n d");
    EXPECT_EQ(o.language, "zh-CN");
    // The largest 32-bit unsigned value is accepted; 4294967296, one more, is among the refused
    // lines below.
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_TRUE(o.mute);
    EXPECT_DOUBLE_EQ(*o.screenshotAfter, 2.5);
    EXPECT_EQ(o.screenshotPath, "/tmp/shot.png");
    EXPECT_EQ(o.scriptPath, "play.txt");
    EXPECT_EQ(o.dumpShotPrefix, "/tmp/g/menus");
    EXPECT_DOUBLE_EQ(*o.exitAfter, 10.0);
}

TEST(CommandLine, HelpWinsWhereverItStands) {
    DesktopOptions o;
    std::string error;
    // Help is reported although a valid option comes before it.
    EXPECT_EQ(parse({"--mute", "--help"}, o, error), ParseOutcome::Help);
    EXPECT_EQ(parse({"-h"}, o, error), ParseOutcome::Help);
    EXPECT_NE(desktop::usageText().find("--screenshot-after"), std::string::npos);
}

struct BadLine {
    std::vector<std::string> args;
    const char* mentions; // the message names the offending option
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadLine's namespace. It
// makes a failing case show its arguments.
void PrintTo(const BadLine& line, std::ostream* out) {
    *out << "{";
    for (size_t i = 0; i < line.args.size(); ++i)
        *out << (i > 0 ? " " : "") << casetext::quoted(line.args[i]);
    *out << "}";
}

class RefusedCommandLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(RefusedCommandLine, IsAnErrorNamingTheArgument) {
    DesktopOptions o;
    std::string error;
    // Each case gets fresh options and a fresh message, so nothing carries over from another case.
    EXPECT_EQ(parse(GetParam().args, o, error), ParseOutcome::Error);
    EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
}

// The cases cover missing and empty values, trailing text, signs, numbers out of range and unknown
// words. "5e2x960" is refused although 5e2 is 500 in floating-point notation, and "540x960x2"
// because text follows a valid size. For --screenshot-after, "1" alone lacks the path, while
// "soon" has a path but is no number.
INSTANTIATE_TEST_SUITE_P(
    Malformed, RefusedCommandLine,
    ::testing::Values(BadLine{{"--size"}, "--size"}, BadLine{{"--size", "540"}, "--size"},
                      BadLine{{"--size", "540x"}, "--size"}, BadLine{{"--size", "-540x960"}, "--size"},
                      BadLine{{"--size", "32x960"}, "--size"}, BadLine{{"--size", "540x99999"}, "--size"},
                      BadLine{{"--size", "540x960x2"}, "--size"}, BadLine{{"--size", "5e2x960"}, "--size"},
                      BadLine{{"--seed", "-1"}, "--seed"}, BadLine{{"--seed", "4294967296"}, "--seed"},
                      BadLine{{"--seed", "12abc"}, "--seed"}, BadLine{{"--lang", "../../etc"}, "--lang"},
                      BadLine{{"--lang", "en us"}, "--lang"}, BadLine{{"--lang", ""}, "--lang"},
                      BadLine{{"--exit-after", "nan"}, "--exit-after"},
                      BadLine{{"--exit-after", "-3"}, "--exit-after"},
                      BadLine{{"--exit-after", "inf"}, "--exit-after"},
                      BadLine{{"--screenshot-after", "1"}, "--screenshot-after"},
                      BadLine{{"--screenshot-after", "soon", "a.png"}, "--screenshot-after"},
                      BadLine{{"--shot-at-dumps"}, "--shot-at-dumps"},
                      BadLine{{"--shot-at-dumps", ""}, "--shot-at-dumps"},
                      BadLine{{"--data-dir"}, "--data-dir"}, BadLine{{"--script", ""}, "--script"},
                      BadLine{{"--windowed"}, "--windowed"}, BadLine{{"game.txt"}, "game.txt"}));

TEST(CommandLine, LanguageCodesAreTagsNotPaths) {
    for (const char* good : {"en", "zh-CN", "pt_BR", "zh-rTW"})
        EXPECT_TRUE(desktop::isLanguageCode(good)) << good;
    // The line break after "ja" must not be overlooked, and seventeen plain letters are refused
    // although each letter alone is allowed.
    for (const char* bad : {"", "/etc/passwd", "..", "en.txt", "ja\n", "abcdefghijklmnopq"})
        EXPECT_FALSE(desktop::isLanguageCode(bad)) << bad;
}

} // namespace
