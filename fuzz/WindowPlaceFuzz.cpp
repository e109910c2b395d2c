// window.txt, the window's place and size kept in the data folder. What it accepts lies within
// the limits it promises, and written back reads back the same.
#include <string>

#include "FuzzSupport.h"
#include "WindowPlace.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::asText(data, size));
    const auto place = desktop::parseWindowPlace(text);
    if (!place) return 0;
    FUZZ_CHECK(text.size() <= 64);
    FUZZ_CHECK(place->width >= desktop::kMinimumWindowSide && place->width <= 16384);
    FUZZ_CHECK(place->height >= desktop::kMinimumWindowSide && place->height <= 16384);
    FUZZ_CHECK(place->x >= -32768 && place->x <= 32768 && place->y >= -32768 && place->y <= 32768);
    const std::string written = desktop::formatWindowPlace(*place);
    const auto again = desktop::parseWindowPlace(written);
    FUZZ_CHECK(again && again->x == place->x && again->y == place->y && again->width == place->width &&
               again->height == place->height);
    return 0;
}
