/*
 * Formats printf-style lines and passes them to one process-wide sink, or to standard error when
 * none is set. Both public log calls funnel into writeLine, which filters by level, formats,
 * counts errors and then delivers under sinkMutex, so lines from several threads do not
 * interleave.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {

std::mutex sinkMutex;
LogSink currentSink;
LogLevel minimumLevel = LogLevel::Debug;
std::atomic<int> errorLines{0};

const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "info";
}

void writeLine(LogLevel level, const char* format, va_list args) {
    if (level < minimumLevel) return;
    char buffer[1024];
    va_list copy;
    // The first pass uses up its argument list, so it works on a copy and leaves args fresh for a
    // second pass.
    va_copy(copy, args);
    int needed = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    std::string line;
    if (needed < 0) {
        line = "(unprintable log line)";
    } else if (static_cast<size_t>(needed) < sizeof buffer) {
        line.assign(buffer, static_cast<size_t>(needed));
    } else {
        // A text of 1023 bytes fits the stack buffer with its terminator; one of 1024 comes here
        // and is formatted again into 1025 bytes.
        std::vector<char> big(static_cast<size_t>(needed) + 1);
        std::vsnprintf(big.data(), big.size(), format, args);
        line.assign(big.data(), static_cast<size_t>(needed));
    }
    if (level == LogLevel::Error) errorLines.fetch_add(1);
    std::lock_guard<std::mutex> lock(sinkMutex);
    // The sink runs with sinkMutex held, so it must not log or replace the sink itself.
    if (currentSink) {
        currentSink(level, line);
    } else {
        std::fprintf(stderr, "[%s] %s\n", levelName(level), line.c_str());
    }
}

} // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLine(LogLevel::Info, format, args);
    va_end(args);
}

void logAt(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLine(level, format, args);
    va_end(args);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex);
    LogSink previous = std::move(currentSink);
    currentSink = std::move(sink);
    return previous;
}

void setLogLevel(LogLevel minimum) { minimumLevel = minimum; }

int errorLineCount() { return errorLines.load(); }

} // namespace engine
