/*
 * Puts a number into a text supplied by the host without using printf, and picks the plural form a
 * count calls for. parseFormat splits a text into literal pieces around one integer conversion or
 * rejects it whole. formatLocalised renders those pieces, or falls back to showing the text and
 * number side by side, then cuts the result to the byte limit. formatLocalisedCount sits on top:
 * language code to rule, rule and count to category, category to a key for the caller's lookup.
 * Nothing is kept between calls.
 */
#include "app/LocalisedFormat.h"

#include <cctype>
#include <optional>
#include <vector>

namespace {

// Widths beyond this are refused: a host text must not make us build megabytes of padding.
constexpr std::size_t maxWidthDigits = 3;

// What stands between the percent sign and the letter; parseFormat keeps width within 0 to 999.
struct IntegerConversion {
    bool leftAlign = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool zeroPad = false;
    int width = 0;
};

// One piece of a checked format: literal text, or the integer conversion.
struct Piece {
    std::string literal;
    bool isConversion = false;
    IntegerConversion conversion;
};

// Splits text into pieces; nothing when it is not exactly one plain integer conversion.
std::optional<std::vector<Piece>> parseFormat(const std::string& text) {
    // Starting with one empty literal keeps pieces.back() valid for appending. "+%d TILES" ends up
    // as literal "+", the conversion, then literal " TILES".
    std::vector<Piece> pieces(1);
    int conversions = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '%') {
            pieces.back().literal += c;
            ++i;
            continue;
        }
        ++i;
        // A percent sign at the very end gets past this test and both loops below, then is refused
        // where the conversion letter is expected.
        if (i < text.size() && text[i] == '%') {
            pieces.back().literal += '%';
            ++i;
            continue;
        }
        IntegerConversion conversion;
        // Flags may repeat and come in any order; '#' is accepted but records nothing. A leading
        // zero is taken here, so "%05d" means zeroPad with width 5.
        while (i < text.size()) {
            char flag = text[i];
            if (flag == '-')
                conversion.leftAlign = true;
            else if (flag == '+')
                conversion.plusSign = true;
            else if (flag == ' ')
                conversion.spaceSign = true;
            else if (flag == '0')
                conversion.zeroPad = true;
            else if (flag != '#')
                break;
            ++i;
        }
        std::size_t digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // Counting before adding the digit stops at the fourth one, so the width cannot
            // overflow.
            if (++digits > maxWidthDigits) return std::nullopt;
            conversion.width = conversion.width * 10 + (text[i] - '0');
            ++i;
        }
        // Precisions, length modifiers and other letters end here: "%.2d" stops at the dot and
        // "%ld" at the l.
        if (i >= text.size() || (text[i] != 'd' && text[i] != 'i')) return std::nullopt;
        ++i;
        if (++conversions > 1) return std::nullopt;
        Piece piece;
        piece.isConversion = true;
        piece.conversion = conversion;
        pieces.push_back(piece);
        // Text after the number needs a literal piece of its own, because formatLocalised ignores
        // the literal of a conversion piece.
        pieces.emplace_back();
    }
    if (conversions != 1) return std::nullopt;
    return pieces;
}

std::string renderInteger(const IntegerConversion& conversion, int value) {
    // Through long long so that the lowest int has a magnitude.
    long long magnitude = value < 0 ? -static_cast<long long>(value) : static_cast<long long>(value);
    std::string digits = std::to_string(magnitude);
    std::string sign;
    if (value < 0)
        sign = "-";
    else if (conversion.plusSign)
        sign = "+";
    else if (conversion.spaceSign)
        sign = " ";

    std::size_t width = static_cast<std::size_t>(conversion.width);
    std::size_t length = sign.size() + digits.size();
    if (length >= width) return sign + digits;
    std::size_t padding = width - length;
    // Left alignment is tested before zero padding and so wins, as in printf: 7 with "%-04d" gives
    // the digit and three spaces.
    if (conversion.leftAlign) return sign + digits + std::string(padding, ' ');
    // Zeros go between sign and digits: -5 with "%04d" has length 2 and padding 2, giving "-005".
    if (conversion.zeroPad) return sign + std::string(padding, '0') + digits;
    return std::string(padding, ' ') + sign + digits;
}

} // namespace

bool isCheckedIntegerFormat(const std::string& hostText) {
    return parseFormat(hostText).has_value();
}

std::string cutToUtf8Boundary(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[cut] exists because the text is longer than maxBytes. For "aé" cut at 2, byte 2 is a
    // continuation byte, so cut moves to 1, where the lead byte stops the loop and "a" remains.
    std::size_t cut = maxBytes;
    // Back off while the first byte left out continues a sequence begun inside the kept part.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

std::string formatLocalised(const std::string& hostText, int value) {
    std::string result;
    if (auto pieces = parseFormat(hostText)) {
        for (const Piece& piece : *pieces)
            result += piece.isConversion ? renderInteger(piece.conversion, value) : piece.literal;
    } else if (hostText.empty()) {
        result = std::to_string(value);
    } else {
        result = hostText + " " + std::to_string(value);
    }
    return cutToUtf8Boundary(result, localisedTextMaxBytes);
}

namespace {

enum class PluralRule {
    OneIsOne,       // en, de, es, it, pt-PT and every language without a rule of its own
    OneIsZeroOrOne, // fr, pt
    Russian,
    OtherOnly, // ja, ko, zh
};

PluralRule pluralRuleFor(std::string_view languageCode) {
    std::string language, rest;
    std::size_t i = 0;
    for (; i < languageCode.size() && languageCode[i] != '-' && languageCode[i] != '_'; ++i)
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(languageCode[i])));
    // The increment steps over the separator; without one, i is already past the end and rest
    // stays empty. "pt_PT" gives "pt" and "pt".
    for (++i; i < languageCode.size(); ++i)
        rest += static_cast<char>(std::tolower(static_cast<unsigned char>(languageCode[i])));
    if (language == "ru") return PluralRule::Russian;
    if (language == "ja" || language == "ko" || language == "zh") return PluralRule::OtherOnly;
    if (language == "fr") return PluralRule::OneIsZeroOrOne;
    // Brazil's "0 dia", Portugal's "0 dias".
    if (language == "pt") return rest == "pt" ? PluralRule::OneIsOne : PluralRule::OneIsZeroOrOne;
    return PluralRule::OneIsOne;
}

} // namespace

const char* pluralCategoryName(PluralCategory category) {
    switch (category) {
    case PluralCategory::One:
        return "one";
    case PluralCategory::Few:
        return "few";
    case PluralCategory::Many:
        return "many";
    case PluralCategory::Other:
        break;
    }
    return "other";
}

PluralCategory pluralCategoryFor(std::string_view languageCode, long long count) {
    // Negating as unsigned gives even the lowest long long its magnitude without signed overflow.
    const unsigned long long n =
        count < 0 ? 0ULL - static_cast<unsigned long long>(count) : static_cast<unsigned long long>(count);
    switch (pluralRuleFor(languageCode)) {
    case PluralRule::OneIsOne:
        return n == 1 ? PluralCategory::One : PluralCategory::Other;
    case PluralRule::OneIsZeroOrOne:
        return n <= 1 ? PluralCategory::One : PluralCategory::Other;
    case PluralRule::Russian: {
        // The last two digits catch the teens: 21 is One and 22 Few, but 11 and 112 are Many, as
        // are 0 and 5.
        const unsigned long long units = n % 10, hundreds = n % 100;
        if (units == 1 && hundreds != 11) return PluralCategory::One;
        if (units >= 2 && units <= 4 && (hundreds < 12 || hundreds > 14)) return PluralCategory::Few;
        return PluralCategory::Many;
    }
    case PluralRule::OtherOnly:
        break;
    }
    return PluralCategory::Other;
}

// Must list whatever pluralCategoryFor can return for the same rule; change the two together.
std::vector<PluralCategory> pluralCategoriesOf(std::string_view languageCode) {
    switch (pluralRuleFor(languageCode)) {
    case PluralRule::OneIsOne:
    case PluralRule::OneIsZeroOrOne:
        return {PluralCategory::One, PluralCategory::Other};
    case PluralRule::Russian:
        // Other is for fractions there; the plain key still stands for hosts without forms.
        return {PluralCategory::One, PluralCategory::Few, PluralCategory::Many, PluralCategory::Other};
    case PluralRule::OtherOnly:
        break;
    }
    return {PluralCategory::Other};
}

std::string pluralFormKey(const std::string& key, PluralCategory category) {
    if (category == PluralCategory::Other) return key;
    return key + "#" + pluralCategoryName(category);
}

std::string formatLocalisedCount(const std::string& key, int count, std::string_view languageCode,
                                 const std::function<std::string(const std::string&)>& lookup) {
    const PluralCategory category = pluralCategoryFor(languageCode, count);
    if (category != PluralCategory::Other) {
        // A form that is not exactly one integer conversion is refused like any host format;
        // the plain key then speaks for every count.
        const std::string form = lookup(pluralFormKey(key, category));
        // An empty answer from lookup has no conversion, so a missing form also falls through to
        // the plain key.
        if (isCheckedIntegerFormat(form)) return formatLocalised(form, count);
    }
    return formatLocalised(lookup(key), count);
}
