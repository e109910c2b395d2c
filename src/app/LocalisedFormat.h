#pragma once
// Texts from the host that carry a number ("PLUSTILES", "LEVEL_COMPLETE", ...) are printf-style
// formats with one integer conversion. They come from outside, so they are never handed to
// printf: the text is checked and the number put in by our own code.

#include <cstddef>
#include <string>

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
