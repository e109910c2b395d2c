#pragma once
// Texts from the host that carry a number ("PLUSTILES", "LEVEL_COMPLETE", ...) are printf-style
// formats with one integer conversion. They come from outside, so they are never handed to
// printf: the text is checked and the number put in by our own code.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// Longest text a formatted label may hold, in bytes.
inline constexpr std::size_t localisedTextMaxBytes = 199;
/// Longest host text the game takes for any key, in bytes: ten times the longest caption or
/// panel text there is. A megabyte text would stall every frame that lays it out.
inline constexpr std::size_t hostTextMaxBytes = 1024;

/// hostText with value put in its one integer conversion ("%d" or "%i", optionally with the flags
/// "-+ #0" and a width of up to three digits; "%%" stands for a percent sign). A text with no
/// conversion, more than one, or any other "%" sequence is shown as it stands followed by a space
/// and the number (just the number when the text is empty). The result is cut to
/// localisedTextMaxBytes without splitting a UTF-8 sequence.
std::string formatLocalised(const std::string& hostText, int value);

/// True when hostText is accepted as a format by formatLocalised.
bool isCheckedIntegerFormat(const std::string& hostText);

/// Cuts text to at most maxBytes, backing off to the start of a UTF-8 sequence.
std::string cutToUtf8Boundary(const std::string& text, std::size_t maxBytes);

// Counted texts ("+%d TILES", "STREAK: %d DAYS") have a form per plural category of the
// language, as CLDR names them. The host keeps them under "KEY#one", "KEY#few" and "KEY#many";
// the plain "KEY" is the "other" form and the fallback for a host that has no forms at all
// (the phone's host answers empty for a key it lacks).
enum class PluralCategory { One, Few, Many, Other };

/// "one", "few", "many" or "other".
const char* pluralCategoryName(PluralCategory category);

/// The category of an integer count in a language (its code's first subtag, any case: "ru",
/// "fr-CA", "zh_TW"); English's rule for a language we have no rule for. The count's sign is
/// ignored. Only integer counts occur, so ru never gives Other and ja, ko and zh always do.
PluralCategory pluralCategoryFor(std::string_view languageCode, long long count);

/// Every category the language's rule gives for some integer count; Other always among them.
std::vector<PluralCategory> pluralCategoriesOf(std::string_view languageCode);

/// The key of a category's form: "KEY#one"; the plain key for Other.
std::string pluralFormKey(const std::string& key, PluralCategory category);

/// The counted text for count: the form of count's category when lookup has one that is a
/// checked format (exactly one integer conversion), else formatLocalised of the plain key's
/// text. lookup answers a key with the host's text, empty when there is none.
std::string formatLocalisedCount(const std::string& key, int count, std::string_view languageCode,
                                 const std::function<std::string(const std::string&)>& lookup);
