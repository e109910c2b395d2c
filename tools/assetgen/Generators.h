#pragma once
// Each generator writes its share of the game's assets below the output folder and returns
// false (after printing why) when it could not. Generators register themselves at start-up.

#include <string>

namespace assetgen {

using GeneratorFn = bool (*)(const std::string& outDir);

struct Registrar {
    Registrar(const char* name, GeneratorFn fn);
};

/// Resource folders the game searches; every one exists in the output.
inline const char* const kSearchFolders[] = {"common", "json",  "sfx", "fonts",    "particles", "iphonex", "sixplus",
                                             "hd",     "ipad", "ipadhd", "retina35", "sd",       "non169sd"};

} // namespace assetgen
