// The skeleton atlas text: one texture and the regions skins draw from it.
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "engine/skeleton/AtlasReader.h"

namespace {

using namespace engine::skeleton;

bool sameAtlas(const AtlasData& a, const AtlasData& b) {
    if (a.texture != b.texture || a.width != b.width || a.height != b.height ||
        a.regions.size() != b.regions.size())
        return false;
    for (size_t i = 0; i < a.regions.size(); ++i) {
        const AtlasRegionData& x = a.regions[i];
        const AtlasRegionData& y = b.regions[i];
        if (x.name != y.name || x.x != y.x || x.y != y.y || x.width != y.width || x.height != y.height)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    AtlasData atlas;
    if (!decodeAtlas(text, "fuzz.atlas", atlas)) return 0;

    FUZZ_CHECK(!atlas.texture.empty());
    FUZZ_CHECK(atlas.width >= 1 && atlas.width <= kMaxAtlasDimension);
    FUZZ_CHECK(atlas.height >= 1 && atlas.height <= kMaxAtlasDimension);
    FUZZ_CHECK(atlas.regions.size() <= kMaxAtlasRegions);
    std::set<std::string> names;
    for (const AtlasRegionData& region : atlas.regions) {
        FUZZ_CHECK(names.insert(region.name).second);
        // A region inside its texture is what lets the runtime sample it without checks.
        FUZZ_CHECK(region.x >= 0 && region.y >= 0 && region.width >= 1 && region.height >= 1);
        FUZZ_CHECK(region.x + region.width <= atlas.width && region.y + region.height <= atlas.height);
    }

    // What was read, written out again, reads back the same.
    AtlasData again;
    FUZZ_CHECK(decodeAtlas(encodeAtlas(atlas), "fuzz.atlas (rewritten)", again));
    FUZZ_CHECK(sameAtlas(atlas, again));
    return 0;
}
