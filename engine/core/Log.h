#pragma once
// The engine's log: printf-style lines. By default lines go to standard error;
// tests and the simulator may install a sink to capture them.

#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

/// Receives each finished line (without a trailing newline).
using LogSink = std::function<void(LogLevel, const std::string&)>;

/// Writes one informational line. The format is always a literal of ours, never outside text.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Writes one line at the given level.
void logAt(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// Replaces the sink; an empty function restores standard error. Returns the previous sink.
LogSink setLogSink(LogSink sink);
/// Lines below this level are dropped (default Debug: nothing dropped).
void setLogLevel(LogLevel minimum);
/// Number of lines written at Error level since start (the soak test checks it stays zero).
int errorLineCount();

} // namespace engine
