// The shipped string tables of the desktop and browser hosts, language by language: the same
// keys as English, the same number conversions, the plural forms each language's rules ask
// for, the glossary's words, the tutorial's range line where the tutorial looks for it, and
// only characters the language's fonts can draw: the tables' own and the texts the game builds
// around them (the fonts are cut to those at build time).

#include <gtest/gtest.h>

#include <cctype>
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
const Table kTables[] = {{"en", "en"}, {"de", "de"},         {"es", "es"},        {"fr", "fr"},
                         {"it", "it"}, {"pt", "pt"},         {"ru", "ru"},        {"ja", "ja"},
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

// "PLUSTILES#few" -> "PLUSTILES"; a plain key stands as it is.
std::string baseKey(const std::string& key) {
    return key.substr(0, key.find('#'));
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
            // The plural forms follow each language's rules (below).
            if (key != baseKey(key)) continue;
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
        for (const auto& [key, text] : table) {
            EXPECT_TRUE(english.count(baseKey(key))) << key << " is not an English key";
            if (key == baseKey(key) || !english.count(baseKey(key))) continue;
            // A form for a category the language has, with the plain text's conversion.
            bool known = false;
            for (PluralCategory category : pluralCategoriesOf(t.gameCode))
                known = known || key == pluralFormKey(baseKey(key), category);
            EXPECT_TRUE(known) << key << ": not a plural category of " << t.name;
            EXPECT_TRUE(isCheckedIntegerFormat(text)) << key << ": " << text;
            EXPECT_EQ(conversions(text), conversions(english.at(baseKey(key)))) << key << ": " << text;
        }
    }
}

TEST_F(StringTables, EveryCountedTextHasTheFormsOfItsLanguagesPluralRules) {
    // The counted texts are the ones English gives forms; the game counts with these two.
    std::set<std::string> counted;
    for (const auto& entry : english)
        if (entry.first != baseKey(entry.first)) counted.insert(baseKey(entry.first));
    EXPECT_EQ(counted, (std::set<std::string>{"PLUSTILES", "STREAK_COUNT"}));
    for (const Table& t : kTables) {
        SCOPED_TRACE(t.name);
        const auto table = readTable(t.name);
        for (const std::string& key : counted)
            for (PluralCategory category : pluralCategoriesOf(t.gameCode)) {
                auto it = table.find(pluralFormKey(key, category));
                ASSERT_NE(it, table.end()) << pluralFormKey(key, category) << " is missing";
                EXPECT_TRUE(isCheckedIntegerFormat(it->second)) << it->first << ": " << it->second;
            }
    }
}

// What the player reads for a count, by the tables and the game's choice of form.
TEST_F(StringTables, CountedTextsReadRightForEveryCount) {
    struct Case {
        const char* table;
        const char* gameCode;
        const char* key;
        std::vector<const char*> shown; // for the counts below, in order
    };
    const int counts[] = {0, 1, 2, 5, 11, 21, 22, 25, 101, 111};
    const Case cases[] = {
        {"en",
         "en",
         "STREAK_COUNT",
         {"STREAK: 0 DAYS", "STREAK: 1 DAY", "STREAK: 2 DAYS", "STREAK: 5 DAYS", "STREAK: 11 DAYS",
          "STREAK: 21 DAYS", "STREAK: 22 DAYS", "STREAK: 25 DAYS", "STREAK: 101 DAYS", "STREAK: 111 DAYS"}},
        {"en",
         "en",
         "PLUSTILES",
         {"+0 TILES", "+1 TILE", "+2 TILES", "+5 TILES", "+11 TILES", "+21 TILES", "+22 TILES", "+25 TILES",
          "+101 TILES", "+111 TILES"}},
        {"fr",
         "fr",
         "STREAK_COUNT",
         {"SÉRIE\u00A0: 0 JOUR", "SÉRIE\u00A0: 1 JOUR", "SÉRIE\u00A0: 2 JOURS", "SÉRIE\u00A0: 5 JOURS",
          "SÉRIE\u00A0: 11 JOURS", "SÉRIE\u00A0: 21 JOURS", "SÉRIE\u00A0: 22 JOURS", "SÉRIE\u00A0: 25 JOURS",
          "SÉRIE\u00A0: 101 JOURS", "SÉRIE\u00A0: 111 JOURS"}},
        {"de",
         "de",
         "STREAK_COUNT",
         {"SERIE: 0 TAGE", "SERIE: 1 TAG", "SERIE: 2 TAGE", "SERIE: 5 TAGE", "SERIE: 11 TAGE",
          "SERIE: 21 TAGE", "SERIE: 22 TAGE", "SERIE: 25 TAGE", "SERIE: 101 TAGE", "SERIE: 111 TAGE"}},
        {"pt",
         "pt-BR",
         "PLUSTILES",
         {"+0 PEÇA", "+1 PEÇA", "+2 PEÇAS", "+5 PEÇAS", "+11 PEÇAS", "+21 PEÇAS", "+22 PEÇAS", "+25 PEÇAS",
          "+101 PEÇAS", "+111 PEÇAS"}},
        {"pt",
         "pt-PT",
         "PLUSTILES",
         {"+0 PEÇAS", "+1 PEÇA", "+2 PEÇAS", "+5 PEÇAS", "+11 PEÇAS", "+21 PEÇAS", "+22 PEÇAS", "+25 PEÇAS",
          "+101 PEÇAS", "+111 PEÇAS"}},
        {"ru",
         "ru",
         "STREAK_COUNT",
         {"СЕРИЯ: 0 ДНЕЙ", "СЕРИЯ: 1 ДЕНЬ", "СЕРИЯ: 2 ДНЯ", "СЕРИЯ: 5 ДНЕЙ", "СЕРИЯ: 11 ДНЕЙ",
          "СЕРИЯ: 21 ДЕНЬ", "СЕРИЯ: 22 ДНЯ", "СЕРИЯ: 25 ДНЕЙ", "СЕРИЯ: 101 ДЕНЬ", "СЕРИЯ: 111 ДНЕЙ"}},
        {"ru",
         "ru",
         "PLUSTILES",
         {"+0 ФИШЕК", "+1 ФИШКА", "+2 ФИШКИ", "+5 ФИШЕК", "+11 ФИШЕК", "+21 ФИШКА", "+22 ФИШКИ", "+25 ФИШЕК",
          "+101 ФИШКА", "+111 ФИШЕК"}},
        {"ja",
         "ja",
         "STREAK_COUNT",
         {"連続記録：0日", "連続記録：1日", "連続記録：2日", "連続記録：5日", "連続記録：11日",
          "連続記録：21日", "連続記録：22日", "連続記録：25日", "連続記録：101日", "連続記録：111日"}},
        {"zh-Hans",
         "zh-CN",
         "PLUSTILES",
         {"+0 方块", "+1 方块", "+2 方块", "+5 方块", "+11 方块", "+21 方块", "+22 方块", "+25 方块",
          "+101 方块", "+111 方块"}},
    };
    for (const Case& c : cases) {
        const auto table = readTable(c.table);
        auto lookup = [&](const std::string& key) {
            auto it = table.find(key);
            return it == table.end() ? std::string() : it->second;
        };
        ASSERT_EQ(c.shown.size(), std::size(counts));
        for (size_t i = 0; i < std::size(counts); ++i)
            EXPECT_EQ(formatLocalisedCount(c.key, counts[i], c.gameCode, lookup), c.shown[i])
                << c.gameCode << " " << c.key << " " << counts[i];
    }
}

namespace {

// glossary.txt: for each term, the English words and each language's forms.
struct Term {
    std::string name;
    std::map<std::string, std::vector<std::string>> forms; // language -> forms ("en": the words)
    std::map<std::string, std::vector<std::string>> avoid; // language -> words never to use for it
    std::set<std::string> exceptKeys;
};

std::vector<std::string> splitOn(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) {
        const size_t first = part.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        parts.push_back(part.substr(first, part.find_last_not_of(' ') - first + 1));
    }
    return parts;
}

std::vector<Term> readGlossary() {
    std::ifstream in(std::string(NUMBREL_SOURCE_DIR) + "/hosts/desktop/strings/glossary.txt");
    std::vector<Term> terms;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            terms.push_back({line.substr(1, line.find(']') - 1), {}, {}, {}});
            continue;
        }
        const size_t eq = line.find(" = ");
        if (eq == std::string::npos || terms.empty()) {
            ADD_FAILURE() << "glossary line: " << line;
            continue;
        }
        const std::string name = line.substr(0, eq), value = line.substr(eq + 3);
        Term& term = terms.back();
        if (name == "except") {
            for (const std::string& key : splitOn(value, ' '))
                term.exceptKeys.insert(key);
        } else if (name.size() > 6 && name.compare(name.size() - 6, 6, ".avoid") == 0) {
            term.avoid[name.substr(0, name.size() - 6)] = splitOn(value, '|');
        } else {
            term.forms[name] = splitOn(value, '|');
        }
    }
    return terms;
}

// The English word as a word of its own: no letter or digit right before or after it.
bool hasWord(const std::string& text, const std::string& word) {
    auto isWordByte = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at == 0 || !isWordByte(text[at - 1])) && (end == text.size() || !isWordByte(text[end])))
            return true;
    }
    return false;
}

bool hasAny(const std::string& text, const std::vector<std::string>& words, bool wholeWords) {
    for (const std::string& word : words)
        if (wholeWords ? hasWord(text, word) : text.find(word) != std::string::npos) return true;
    return false;
}

// The text as the player reads it: the break marks of Japanese and Chinese taken out.
std::string withoutBreakMarks(std::string text) {
    const std::string mark = "\u200B";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
        text.erase(at, mark.size());
    return text;
}

} // namespace

TEST_F(StringTables, EveryTranslationUsesTheGlossarysWords) {
    const std::vector<Term> terms = readGlossary();
    ASSERT_GE(terms.size(), 19u) << "nine words and ten modes";
    for (const Term& term : terms) {
        ASSERT_TRUE(term.forms.count("en")) << term.name;
        for (const Table& t : kTables)
            EXPECT_TRUE(term.forms.count(t.name)) << term.name << " has no " << t.name << " form";
    }
    for (const Table& t : kTables) {
        if (std::string(t.name) == "en") continue;
        SCOPED_TRACE(t.name);
        for (const auto& [key, raw] : readTable(t.name)) {
            if (isDialogKey(key)) continue;
            // A plural form answers to the English text of its own form, or the plain one.
            const std::string& en = english.count(key) ? english.at(key) : english.at(baseKey(key));
            const std::string text = withoutBreakMarks(raw);
            for (const Term& term : terms) {
                if (term.exceptKeys.count(baseKey(key)) || !hasAny(en, term.forms.at("en"), true)) continue;
                const auto& forms = term.forms.at(t.name);
                EXPECT_TRUE(hasAny(text, forms, false))
                    << key << " (" << term.name << ", " << forms.front() << "): " << text;
                if (term.avoid.count(t.name)) {
                    EXPECT_FALSE(hasAny(text, term.avoid.at(t.name), false))
                        << key << " (" << term.name << " must not read " << term.avoid.at(t.name).front()
                        << "): " << text;
                }
            }
        }
    }
}

TEST_F(StringTables, TheGlossaryKeepsLockedApartFromStuckAndClearApartFromFill) {
    const std::vector<Term> terms = readGlossary();
    auto find = [&](const std::string& name) -> const Term* {
        for (const Term& term : terms)
            if (term.name == name) return &term;
        return nullptr;
    };
    for (auto [a, b] : {std::pair<const char*, const char*>{"locked", "stuck"}, {"clear", "fill"}}) {
        const Term* first = find(a);
        const Term* second = find(b);
        ASSERT_TRUE(first && second) << a << ", " << b;
        for (const Table& t : kTables)
            for (const std::string& x : first->forms.at(t.name))
                for (const std::string& y : second->forms.at(t.name))
                    EXPECT_TRUE(x.find(y) == std::string::npos && y.find(x) == std::string::npos)
                        << t.name << ": " << a << " " << x << ", " << b << " " << y;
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
        std::shared_ptr<engine::OutlineFont> font =
            outline ? engine::OutlineFont::load(outline, 32.0f) : nullptr;
        if (outline) {
            ASSERT_TRUE(font) << outline;
        }
        for (const auto& [key, text] : readTable(t.name)) {
            if (isDialogKey(key)) continue;
            // What the player reads: the number put in.
            const std::string shown = conversions(text).empty() ? text : formatLocalised(text, 37);
            for (char32_t c : codePoints(shown)) {
                if (c == U'\n' || c == 0x200B) continue; // a break, and a mark where one may come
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
