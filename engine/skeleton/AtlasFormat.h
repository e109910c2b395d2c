#pragma once
// The skeleton atlas: a small text file naming one texture and the rectangles (regions) of it
// that skins draw. Format (engine/skeleton/SkeletonFormat.md):
//
//   numbrel-atlas 1
//   texture spine.pvr.ccz 1024 512
//   region tile.base 2 2 200 200
//
// Pixel coordinates, origin at the texture's top-left corner. Header-only writer so the asset
// generator shares the structures; the strict reader is engine/skeleton/AtlasReader.h.

#include <string>
#include <vector>

namespace engine::skeleton {

inline constexpr const char* kAtlasHeader = "numbrel-atlas 1";
inline constexpr size_t kMaxAtlasBytes = 4u << 20;
inline constexpr size_t kMaxAtlasRegions = 65536;
inline constexpr int kMaxAtlasDimension = 16384;

struct AtlasRegionData {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};

struct AtlasData {
    std::string texture;
    int width = 0, height = 0;
    std::vector<AtlasRegionData> regions;
};

inline std::string encodeAtlas(const AtlasData& atlas) {
    std::string out = std::string(kAtlasHeader) + "\n";
    out += "texture " + atlas.texture + " " + std::to_string(atlas.width) + " " +
           std::to_string(atlas.height) + "\n";
    for (const AtlasRegionData& r : atlas.regions) {
        out += "region " + r.name + " " + std::to_string(r.x) + " " + std::to_string(r.y) + " " +
               std::to_string(r.width) + " " + std::to_string(r.height) + "\n";
    }
    return out;
}

} // namespace engine::skeleton
