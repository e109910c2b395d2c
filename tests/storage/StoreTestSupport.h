#pragma once
// A scratch data folder per test and a capture of the engine log.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "support/ScratchFolder.h"

namespace storetest {

using ScratchFolder = testsupport::ScratchFolder;

inline std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeWhole(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// How many times longer the stress tests run: NUMBREL_STORE_SOAK in the environment
/// (scripts/store-soak sets it), 1 in the everyday run.
inline int soakFactor() {
    const char* text = std::getenv("NUMBREL_STORE_SOAK");
    const long factor = text ? std::strtol(text, nullptr, 10) : 1;
    return factor >= 1 && factor <= 100000 ? static_cast<int>(factor) : 1;
}

/// Temporary files a flush left in folder (any "<name>.tmp" or "<name>.tmp-..."), by name.
inline std::vector<std::string> leftoverTemporaries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp") != std::string::npos) names.push_back(name);
    }
    return names;
}

/// Collects log lines for the life of the object.
class LogCapture {
public:
    LogCapture() {
        previous_ = engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            lines.push_back(line);
            levels.push_back(level);
        });
    }
    ~LogCapture() { engine::setLogSink(previous_); }
    std::vector<std::string> lines;
    std::vector<engine::LogLevel> levels;

private:
    engine::LogSink previous_;
};

} // namespace storetest
