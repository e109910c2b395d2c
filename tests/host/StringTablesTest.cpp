// The shipped string tables of the desktop and browser hosts, language by language: the same
// keys as English, the same number conversions, the tutorial's range line where the tutorial
// looks for it, and only characters the language's fonts can draw: the tables' own and the
// texts the game builds around them (the fonts are cut to those at build time).

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/LocalisedFormat.h"
#include "app/ScreenAdaptation.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Utf8.h"
#include "engine/graphics/OutlineFont.h"
#include "hosts/desktop/DesktopHost.h"
#include "model/GoalTypes.h"

namespace {

struct Table {
    const char* name;     // the file, without ".txt"
    const char* gameCode; // what the host tells the game for it
};
const Table kTables[] = {{"en", "en"}, {"de", "de"},       {"es", "es"},          {"fr", "fr"},
                         {"it", "it"}, {"pt", "pt"},       {"ru", "ru"},          {"ja", "ja"},
                         {"ko", "ko"}, {"zh-Hans", "zh-CN"}, {"zh-Hant", "zh-TW"}};

std::map<std::string, std::string> readTable(const std::string& name) {
    std::ifstream in(std::string(NUMBREL_SOURCE_DIR) + "/hosts/desktop/strings/" + name + ".txt",
                     std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    return DesktopHost::parseStrings(contents.str());
}

// Texts the system draws in its own font (the host's dialogs), not the game.
bool isDialogKey(const std::string& key) {
    return key.rfind("QUIT_", 0) == 0 || key.rfind("RATE_", 0) == 0 || key == "SHARE_TEXT" ||
           key == "DIALOG_OK";
}

// The integer conversions of a text, in order ("%d", "%3i", ...); "%%" is none.
std::vector<std::string> conversions(const std::string& text) {
    static const std::regex conversion("%%|%[-+ #0]*[0-9]*[a-zA-Z]");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), conversion); it != std::sregex_iterator();
         ++it)
        if (it->str() != "%%") found.push_back(it->str());
    return found;
}

std::u32string codePoints(const std::string& text) {
    std::u32string out;
    size_t at = 0;
    while (at < text.size()) {
        const engine::Utf8Char c = engine::decodeUtf8Char(text, at);
        out.push_back(c.code);
        at += c.length;
    }
    return out;
}

bool isLowerCaseLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7) || (c >= 0x430 && c <= 0x45F);
}

// Every character of the game's bitmap fonts (the generated "11FontShadow.fnt").
std::set<char32_t> bitmapFontCharacters() {
    std::ifstream in(std::string(NUMBREL_TEST_BINARY_DIR) + "/assets/fonts/11FontShadow.fnt");
    std::set<char32_t> codes;
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("char id=", 0) == 0) codes.insert(static_cast<char32_t>(std::stoul(line.substr(8))));
    return codes;
}

class StringTables : public ::testing::Test {
protected:
    void SetUp() override {
        english = readTable("en");
        ASSERT_GT(english.size(), 100u);
        engine::FileUtils::get().setResourceRoot(NUMBREL_TEST_BINARY_DIR "/assets");
        engine::OutlineFont::clearCache();
    }
    void TearDown() override { engine::OutlineFont::clearCache(); }
    std::map<std::string, std::string> english;
};

} // namespace

TEST_F(StringTables, EveryLanguageHasEveryKeyAndTheSameNumberConversions) {
    for (const Table& t : kTables) {
        SCOPED_TRACE(t.name);
        const auto table = readTable(t.name);
        for (const auto& [key, en] : english) {
            auto it = table.find(key);
            if (it == table.end()) {
                ADD_FAILURE() << key << " is missing";
                continue;
            }
            const std::string& text = it->second;
            EXPECT_FALSE(text.empty()) << key;
            EXPECT_EQ(conversions(text), conversions(en)) << key << ": " << text;
            if (!conversions(en).empty()) {
                EXPECT_TRUE(isCheckedIntegerFormat(text)) << key << ": " << text;
                EXPECT_NE(formatLocalised(text, 37).find("37"), std::string::npos) << key;
            }
            EXPECT_LE(text.size(), localisedTextMaxBytes) << key;
        }
        for (const auto& entry : table)
            EXPECT_TRUE(english.count(entry.first)) << entry.first << " is not an English key";
    }
}

TEST_F(StringTables, TheRangeLineEndsTheRangeTextsInEveryLanguage) {
    // The tutorial covers the first "5" and the last "3" before it with tiles: both must be the
    // ends of the text's last line.
    for (const Table& t : kTables) {
        const auto table = readTable(t.name);
        for (const char* key : {"TUTE_LEVEL1_03", "TUTE_LEVEL2_02"}) {
            SCOPED_TRACE(std::string(t.name) + " " + key);
            const std::string text = table.count(key) ? table.at(key) : std::string();
            const size_t lastLine = text.rfind('\n');
            ASSERT_NE(lastLine, std::string::npos) << text;
            EXPECT_EQ(text.find('5'), text.size() - 1) << text;
            EXPECT_EQ(text.rfind('3', text.size() - 1), lastLine + 1) << text;
        }
    }
}

TEST_F(StringTables, EveryTextTheGameDrawsIsInCapitalsTheLanguagesFontsHave) {
    const std::set<char32_t> bitmap = bitmapFontCharacters();
    ASSERT_GT(bitmap.size(), 300u) << "the generated bitmap font";
    for (const Table& t : kTables) {
        SCOPED_TRACE(t.name);
        const char* outline = outlineFontForLanguage(languageIndexForCode(t.gameCode));
        std::shared_ptr<engine::OutlineFont> font = outline ? engine::OutlineFont::load(outline, 32.0f) : nullptr;
        if (outline) {
            ASSERT_TRUE(font) << outline;
        }
        for (const auto& [key, text] : readTable(t.name)) {
            if (isDialogKey(key)) continue;
            // What the player reads: the number put in.
            const std::string shown = conversions(text).empty() ? text : formatLocalised(text, 37);
            for (char32_t c : codePoints(shown)) {
                if (c == U'\n') continue;
                EXPECT_FALSE(isLowerCaseLetter(c)) << key << ": U+" << std::hex << static_cast<unsigned>(c);
                // The no-date message is drawn by the window's toast in a face of its own
                // choosing; the desktop suite checks those.
                if (key == "NO_INTERNET") continue;
                const bool drawable = font ? font->hasGlyph(c) : bitmap.count(c) > 0;
                EXPECT_TRUE(drawable) << key << ": U+" << std::hex << static_cast<unsigned>(c);
            }
        }
    }
}

TEST_F(StringTables, TextsTheGameBuildsDrawInEveryLanguagesFont) {
    const std::set<char32_t> bitmap = bitmapFontCharacters();
    ASSERT_GT(bitmap.size(), 300u) << "the generated bitmap font";
    for (const Table& t : kTables) {
        SCOPED_TRACE(t.name);
        const auto table = readTable(t.name);
        const char* outline = outlineFontForLanguage(languageIndexForCode(t.gameCode));
        std::shared_ptr<engine::OutlineFont> font =
            outline ? engine::OutlineFont::load(outline, 32.0f) : nullptr;
        if (outline) {
            ASSERT_TRUE(font) << outline;
        }
        // Goal names (localised, literal or "NO GOAL"), every digit and sign a number may show in
        // the tables' formats, and the labels the game writes itself.
        std::vector<std::string> built = {"0/11", "11/11", "000000", "GREAT!", "+5", "-3", "x2", "100%"};
        const GoalTypes::Localiser localise = [&](const std::string& key) {
            auto it = table.find(key);
            return it == table.end() ? std::string() : it->second;
        };
        for (int32_t type = -1; type <= 21; ++type) {
            built.emplace_back(GoalTypes::getMenuStringForGoalType(type));
            for (bool endless : {false, true})
                built.push_back(GoalTypes::getStringForGoalType(type, endless, localise));
        }
        for (const auto& [key, text] : table)
            if (!isDialogKey(key) && !conversions(text).empty())
                for (int value : {1234567890, -987654321, 0})
                    built.push_back(formatLocalised(text, value));
        for (const std::string& text : built)
            for (char32_t c : codePoints(text)) {
                if (c == U'\n') continue;
                const bool drawable = font ? font->hasGlyph(c) : bitmap.count(c) > 0;
                EXPECT_TRUE(drawable) << text << ": U+" << std::hex << static_cast<unsigned>(c);
            }
    }
}
