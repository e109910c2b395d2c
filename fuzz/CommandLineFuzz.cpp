// numbrel's command line: the arguments, one a line of the input (so seeds stay text).
#include <cmath>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    if (size > 0) args.emplace_back();
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            args.emplace_back();
        else
            args.back().push_back(static_cast<char>(data[i]));
    }
    desktop::DesktopOptions options;
    std::string error;
    const desktop::ParseOutcome outcome = desktop::parseCommandLine(args, options, error);
    if (outcome == desktop::ParseOutcome::Error) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    if (outcome != desktop::ParseOutcome::Run) return 0;
    const engine::Size& window = options.windowSize;
    FUZZ_CHECK(window.width >= 64 && window.width <= 16384 && window.height >= 64 && window.height <= 16384);
    // The language names a string table file: nothing that could leave its folder.
    FUZZ_CHECK(options.language.empty() || desktop::isLanguageCode(options.language));
    if (options.screenshotAfter)
        FUZZ_CHECK(std::isfinite(*options.screenshotAfter) && *options.screenshotAfter >= 0);
    if (options.exitAfter) FUZZ_CHECK(std::isfinite(*options.exitAfter) && *options.exitAfter >= 0);
    return 0;
}
