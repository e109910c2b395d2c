// Sprite sheets ("sprites.plist"): the XML property list reader, its geometry strings and the
// frame cache that turns a sheet into sprite frames.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "engine/graphics/PlistReader.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/graphics/Texture.h"

namespace {

constexpr int textureSide = 1024;

// Counts levels with the value itself as one, so a bare integer gives 1 and a dict holding an
// array of integers gives 3.
int depthOf(const engine::PlistValue& value) {
    int deepest = 0;
    for (const auto& entry : value.dict)
        deepest = std::max(deepest, depthOf(entry.second));
    for (const auto& item : value.array)
        deepest = std::max(deepest, depthOf(item));
    return deepest + 1;
}

// Walks the whole tree and checks that a value's type agrees with its other members, so code that
// reads a member without looking at the type finds it empty rather than stale.
void checkValue(const engine::PlistValue& value) {
    using Type = engine::PlistValue::Type;
    if (value.type == Type::Integer || value.type == Type::Real) FUZZ_CHECK(!value.text.empty());
    if (value.type == Type::Boolean) FUZZ_CHECK(value.text == (value.boolean ? "true" : "false"));
    if (value.type != Type::Dict) FUZZ_CHECK(value.dict.empty());
    if (value.type != Type::Array) FUZZ_CHECK(value.array.empty());
    for (const auto& entry : value.dict)
        checkValue(entry.second);
    for (const auto& item : value.array)
        checkValue(item);
}

// Takes the whole input as one geometry string. Only accepted text is checked; the outputs mean
// nothing after a refusal.
void checkGeometry(std::string_view text) {
    float x = 0, y = 0, w = 0, h = 0;
    if (engine::parsePlistPoint(text, x, y)) FUZZ_CHECK(std::isfinite(x) && std::isfinite(y));
    if (engine::parsePlistRect(text, x, y, w, h))
        FUZZ_CHECK(std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::asText(data, size));
    checkGeometry(text);

    engine::PlistValue root;
    engine::PlistError error;
    const bool parsed = engine::parsePlist(text, root, error);
    if (parsed) {
        // The nesting bound is what keeps hostile input off the stack.
        FUZZ_CHECK(depthOf(root) <= 64);
        checkValue(root);
    } else {
        FUZZ_CHECK(!error.message.empty() && error.line >= 1);
    }

    // A texture is given, so the cache never goes to the disk for the one the sheet names.
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::get();
    // The pixel vector is empty: the checks below need only the texture's sides and its address.
    auto texture =
        std::make_shared<engine::Texture>("fuzz.png", textureSide, textureSide, std::vector<uint8_t>());
    const bool added = cache.addSpriteFramesWithData(text, "fuzz.plist", texture);
    if (added) FUZZ_CHECK(parsed);
    // The cache is shared by all inputs in the process, so this holds only because each run ends
    // by emptying it.
    if (!added) FUZZ_CHECK(cache.size() == 0);
    if (const engine::PlistValue* frames = parsed ? root.find("frames") : nullptr) {
        for (const auto& [name, entry] : frames->dict) {
            const engine::SpriteFrame* frame = cache.findSpriteFrame(name);
            // The cache may leave out an entry of the sheet, so a missing frame is no failure.
            if (!frame) continue;
            // A frame kept is inside its texture, however the sheet turned it.
            const engine::Rect& rect = frame->getRect();
            // The rect keeps the unrotated size, while a rotated frame lies on the sheet with its
            // sides swapped. A 30 by 50 frame at x 980 ends at 1010 upright but at 1030 when
            // rotated, which is past the edge.
            const float w = frame->isRotated() ? rect.size.height : rect.size.width;
            const float h = frame->isRotated() ? rect.size.width : rect.size.height;
            FUZZ_CHECK(rect.origin.x >= 0 && rect.origin.y >= 0 && w >= 0 && h >= 0);
            FUZZ_CHECK(rect.origin.x + w <= textureSide && rect.origin.y + h <= textureSide);
            FUZZ_CHECK(frame->getTexture() == texture.get());
            FUZZ_CHECK(std::isfinite(frame->getOffset().x) && std::isfinite(frame->getOffset().y));
            const engine::Size original = frame->getOriginalSize();
            FUZZ_CHECK(std::isfinite(original.width) && std::isfinite(original.height));
            FUZZ_CHECK(original.width >= 0 && original.height >= 0);
        }
    }
    // An upper bound, since entries can be left out; a sheet that was refused or has no "frames"
    // must leave nothing behind.
    FUZZ_CHECK(cache.size() <= (added && root.find("frames") ? root.find("frames")->dict.size() : 0));
    // Without this, frames of one input would still be there for the next and break its size
    // checks.
    cache.removeSpriteFrames();
    return 0;
}
