/*
 * Reads sprite-sheet property lists into frames stored by name. Loading a file fetches its text
 * and passes it to the data loader, which parses the list, checks each frame's geometry, settles
 * on a texture and then adds the frames that fit inside it. Nothing is stored until the list and
 * the texture have both been accepted, so a refused sheet leaves the frames already held as they
 * were. Sheets loaded by file are remembered by path, and that record is cleared together with the
 * frames.
 */
#include "engine/graphics/SpriteFrameCache.h"

#include <cmath>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/graphics/PlistReader.h"
#include "engine/graphics/TextureCache.h"

namespace engine {

namespace {

// Null goes in and comes out as null, so the result of a failed find can be passed straight in. A
// value of another type counts as absent too.
const std::string* stringOf(const PlistValue* v) {
    return v && v->type == PlistValue::Type::String ? &v->text : nullptr;
}

// out is left alone unless the value is a number that fits a float: a <real> the list reader
// accepted may still overflow one (-4e44), and an infinite offset must never reach a sprite.
bool numberOf(const PlistValue* v, float& out) {
    if (!v || (v->type != PlistValue::Type::Integer && v->type != PlistValue::Type::Real)) return false;
    const float value = std::strtof(v->text.c_str(), nullptr);
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
}

// An optional number: absent keeps out's default; present, it must be usable.
bool optionalNumberOf(const PlistValue* v, float& out) {
    return !v || numberOf(v, out);
}

// A missing value or one of an unsuitable type gives the fallback, which lets two key names be
// chained.
bool boolOf(const PlistValue* v, bool fallback) {
    if (!v) return fallback;
    if (v->type == PlistValue::Type::Boolean) return v->boolean;
    if (v->type == PlistValue::Type::Integer) return v->text != "0";
    return fallback;
}

// One frame's geometry before its texture is known. Holding these apart from the cache lets the
// whole sheet be checked first.
struct FrameFields {
    std::string name;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
};

// Reads one frame's geometry in any of the usual layouts; empty text when it is malformed.
std::string readFrame(const std::string& name, const PlistValue& entry, FrameFields& fields) {
    if (!entry.isDict()) return "frame \"" + name + "\" is not a dict";
    // Clears whatever the caller's object held, so optional keys start from their defaults.
    fields = FrameFields{};
    fields.name = name;
    float x = 0, y = 0, w = 0, h = 0;
    // The string layouts are tried first, with "frame" preferred to "textureRect". If neither is a
    // string, the separate number keys are tried.
    if (const std::string* rect = stringOf(entry.find("frame")) ? stringOf(entry.find("frame"))
                                                                : stringOf(entry.find("textureRect"))) {
        if (!parsePlistRect(*rect, x, y, w, h)) return "frame \"" + name + "\" has a malformed rectangle";
        fields.rect = Rect(x, y, w, h);
        // "rotated" wins, then "textureRotated", then false.
        fields.rotated = boolOf(entry.find("rotated"), boolOf(entry.find("textureRotated"), false));
        float ox = 0, oy = 0;
        if (const std::string* offset = stringOf(entry.find("offset"))
                                            ? stringOf(entry.find("offset"))
                                            : stringOf(entry.find("spriteOffset"))) {
            if (!parsePlistPoint(*offset, ox, oy)) return "frame \"" + name + "\" has a malformed offset";
        }
        fields.offset = Vec2(ox, oy);
        // Without a source size the picture counts as untrimmed, so its original size is that of
        // its rectangle.
        float sw = w, sh = h;
        if (const std::string* source = stringOf(entry.find("sourceSize"))
                                            ? stringOf(entry.find("sourceSize"))
                                            : stringOf(entry.find("spriteSourceSize"))) {
            if (!parsePlistPoint(*source, sw, sh))
                return "frame \"" + name + "\" has a malformed source size";
        }
        fields.originalSize = Size(sw, sh);
    } else if (numberOf(entry.find("x"), x) && numberOf(entry.find("y"), y) &&
               numberOf(entry.find("width"), w) && numberOf(entry.find("height"), h)) {
        // No rotation key is read in this layout, so rotated stays false.
        fields.rect = Rect(x, y, w, h);
        float ox = 0, oy = 0, sw = w, sh = h;
        if (!optionalNumberOf(entry.find("offsetX"), ox) || !optionalNumberOf(entry.find("offsetY"), oy))
            return "frame \"" + name + "\" has a malformed offset";
        if (!optionalNumberOf(entry.find("originalWidth"), sw) ||
            !optionalNumberOf(entry.find("originalHeight"), sh))
            return "frame \"" + name + "\" has a malformed original size";
        fields.offset = Vec2(ox, oy);
        // The sign of an original size is dropped here: -64 becomes 64. The negative check below
        // can therefore refuse an original size only from the string layouts.
        fields.originalSize = Size(std::fabs(sw), std::fabs(sh));
    } else {
        return "frame \"" + name + "\" has no rectangle";
    }
    // Zero passes; only values below it are refused. The upper bounds have to wait until the
    // texture's size is known.
    if (w < 0 || h < 0 || x < 0 || y < 0 || fields.originalSize.width < 0 || fields.originalSize.height < 0)
        return "frame \"" + name + "\" has a negative size or position";
    return {};
}

// Keeps the slash so a file name can be appended directly: "ui/menu.plist" gives "ui/", and
// "menu.plist" gives an empty string.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

SpriteFrameCache& SpriteFrameCache::get() {
    static SpriteFrameCache instance;
    return instance;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistFile) {
    // Only sheets that loaded successfully are recorded, so one that failed is read again on the
    // next call.
    if (loadedSheets_.count(plistFile)) return true;
    std::optional<std::string> text = FileUtils::get().getContents(plistFile);
    if (!text) {
        reportMissingAsset("sprite sheet", plistFile);
        return false;
    }
    // The null texture makes the loader find one through the sheet's metadata or its name.
    if (!addSpriteFramesWithData(*text, plistFile, nullptr)) return false;
    loadedSheets_.insert(plistFile);
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithData(const std::string& plistText, const std::string& nameForLog,
                                               std::shared_ptr<Texture> texture) {
    PlistValue root;
    PlistError error;
    if (!parsePlist(plistText, root, error)) {
        logAt(LogLevel::Error, "%s: line %d: sprite sheet refused: %s", nameForLog.c_str(), error.line,
              error.message.c_str());
        return false;
    }
    const PlistValue* frames = root.find("frames");
    if (!frames || !frames->isDict()) {
        logAt(LogLevel::Error, "%s: sprite sheet refused: no \"frames\" dictionary", nameForLog.c_str());
        return false;
    }
    // Collects the frames first: one malformed entry refuses the sheet before a texture is loaded
    // or a frame is added.
    std::vector<FrameFields> framesRead;
    framesRead.reserve(frames->dict.size());
    for (const auto& [name, entry] : frames->dict) {
        FrameFields fields;
        const std::string problem = readFrame(name, entry, fields);
        if (!problem.empty()) {
            logAt(LogLevel::Error, "%s: sprite sheet refused: %s", nameForLog.c_str(), problem.c_str());
            return false;
        }
        framesRead.push_back(std::move(fields));
    }

    // A texture given by the caller takes precedence, and the metadata is then not looked at.
    if (!texture) {
        const PlistValue* metadata = root.find("metadata");
        const std::string* textureName = nullptr;
        if (metadata) {
            textureName = stringOf(metadata->find("textureFileName"));
            if (!textureName) textureName = stringOf(metadata->find("realTextureFileName"));
        }
        std::string file;
        if (textureName && !textureName->empty()) {
            file = *textureName;
        } else {
            // No metadata: the texture is the sheet's namesake.
            file = nameForLog;
            // The dot must come after the first character of the file name, so a dot in a folder
            // name or a leading one is not taken for an extension. In "ui/menu.plist" the slash is
            // at 2 and the dot at 7, giving "ui/menu.png".
            const size_t dot = file.rfind('.');
            if (dot != std::string::npos && dot > file.rfind('/') + 1) file.resize(dot);
            file += ".png";
        }
        // A texture named in a sheet is looked up beside the sheet first.
        const std::string beside = folderOf(nameForLog) + file;
        // If there is no such file beside the sheet, the name is used as written.
        if (beside != file && FileUtils::get().isFileExist(beside)) file = beside;
        texture = TextureCache::get().addImageShared(file);
        if (!texture) {
            logAt(LogLevel::Error, "%s: sprite sheet refused: its texture %s cannot be loaded",
                  nameForLog.c_str(), file.c_str());
            return false;
        }
    }

    const float texW = static_cast<float>(texture->getPixelsWide());
    const float texH = static_cast<float>(texture->getPixelsHigh());
    for (const FrameFields& fields : framesRead) {
        // A rotated frame covers its height across and its width down: 60x40 at x = 100 reaches x
        // = 140, not 160.
        const float w = fields.rotated ? fields.rect.size.height : fields.rect.size.width;
        const float h = fields.rotated ? fields.rect.size.width : fields.rect.size.height;
        // Touching the texture's edge is allowed. A frame beyond it is dropped on its own, and the
        // call still returns true.
        if (fields.rect.origin.x + w > texW || fields.rect.origin.y + h > texH) {
            logAt(LogLevel::Error, "%s: frame \"%s\" lies outside its %dx%d texture; skipped",
                  nameForLog.c_str(), fields.name.c_str(), texture->getPixelsWide(), texture->getPixelsHigh());
            continue;
        }
        addSpriteFrame(
            SpriteFrame(fields.name, texture, fields.rect, fields.rotated, fields.offset, fields.originalSize));
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(const SpriteFrame& frame) {
    // Replacing a name destroys the former frame object, so a pointer obtained earlier for that
    // name must not be used afterwards. Sprites are unaffected, as they hold copies.
    frames_[frame.getName()] = std::make_unique<SpriteFrame>(frame);
}

const SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    const SpriteFrame* frame = findSpriteFrame(name);
    if (!frame) reportMissingAsset("sprite frame", name);
    return frame;
}

const SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    // Must go with the frames: a path left here would make the next load of that sheet return true
    // without adding anything.
    loadedSheets_.clear();
}

} // namespace engine
