/*
 * Turns texture names into cached textures, reading a file's bytes and PNG header at load time and
 * leaving the pixels for later or for the decode runner. A lookup tries the finished textures,
 * then the remembered failures, then the prefetched ones, and goes to disk last. Finished textures
 * and failures are keyed by the name asked for, prefetches by full path, so a prefetch can be
 * claimed under another name.
 */
#include "engine/graphics/TextureCache.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/graphics/PngHeader.h"

namespace engine {

namespace {

// The size test comes first because the subtraction would wrap around for a name shorter than the
// suffix.
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The name to read for a texture: itself, or for a compressed-atlas name the PNG beside it
// (we only ever generate PNGs).
std::string resolveTextureName(const std::string& name) {
    const FileUtils& files = FileUtils::get();
    if (files.isFileExist(name)) return name;
    // Longest suffix first: "a.pvr.ccz" gives "a.png", and only if that is absent does ".ccz" give
    // "a.pvr.png".
    for (const char* suffix : {".pvr.ccz", ".pvr", ".ccz"}) {
        if (endsWith(name, suffix)) {
            const std::string png =
                name.substr(0, name.size() - std::char_traits<char>::length(suffix)) + ".png";
            if (files.isFileExist(png)) return png;
        }
    }
    return {};
}

} // namespace

TextureCache& TextureCache::get() {
    static TextureCache instance;
    return instance;
}

Texture* TextureCache::addImage(const std::string& file) {
    // The raw pointer outlives the temporary shared_ptr because textures_ holds a reference too.
    return addImageShared(file).get();
}

std::shared_ptr<Texture> TextureCache::addImageShared(const std::string& file) {
    if (auto it = textures_.find(file); it != textures_.end()) return it->second;
    // A name that failed once is not searched for again until addTexture or removeAllTextures
    // forgets the failure.
    if (failed_.count(file)) {
        reportMissingAsset("texture", file);
        return nullptr;
    }
    const std::string name = resolveTextureName(file);
    if (!name.empty() && !prefetched_.empty()) {
        if (auto it = prefetched_.find(FileUtils::get().fullPathForFilename(name)); it != prefetched_.end()) {
            std::shared_ptr<Texture> texture = std::move(it->second);
            // A prefetch serves one name; another name finding the same file later loads its own
            // texture.
            prefetched_.erase(it);
            texture->adoptName(file);
            textures_[file] = texture;
            return texture;
        }
    }
    std::optional<std::string> bytes;
    if (!name.empty()) bytes = FileUtils::get().getContents(name);
    if (!bytes) {
        failed_.insert(file);
        reportMissingAsset("texture", file);
        return nullptr;
    }
    // Only the header now: the pixels are decoded when something first draws or reads them.
    PngHeader header;
    if (!readPngHeader(*bytes, name, header)) {
        failed_.insert(file);
        reportMissingAsset("texture", file);
        return nullptr;
    }
    // The bytes are moved away here, so the header has to be read before this.
    auto texture = std::make_shared<Texture>(file, header.width, header.height,
                                             Texture::EncodedPng{std::move(*bytes), name});
    textures_[file] = texture;
    if (decodeRunner_) texture->decodeAhead(decodeRunner_, premultiplyAhead_);
    return texture;
}

bool TextureCache::prefetch(const std::string& file) {
    if (!decodeRunner_) return false;
    const std::string name = resolveTextureName(file);
    const std::string path = name.empty() ? std::string() : FileUtils::get().fullPathForFilename(name);
    if (path.empty()) return false;
    if (prefetched_.count(path)) return true;
    std::optional<std::string> bytes = FileUtils::get().getContents(name);
    PngHeader header;
    // Not recorded in failed_, so a later addImage tries the file again and does the reporting.
    if (!bytes || !readPngHeader(*bytes, name, header)) return false;
    auto texture = std::make_shared<Texture>(file, header.width, header.height,
                                             Texture::EncodedPng{std::move(*bytes), name});
    texture->decodeAhead(decodeRunner_, premultiplyAhead_);
    prefetched_[path] = std::move(texture);
    return true;
}

size_t TextureCache::dropUnclaimedPrefetches() {
    for (const auto& [path, texture] : prefetched_)
        log("textures: %s was read ahead but not used", path.c_str());
    const size_t dropped = prefetched_.size();
    prefetched_.clear();
    return dropped;
}

Texture* TextureCache::addTexture(const std::string& name, std::shared_ptr<Texture> texture) {
    // Taken before the move below, which leaves the shared_ptr empty.
    Texture* raw = texture.get();
    // With a null texture this lets the next addImage try the file afresh.
    failed_.erase(name);
    if (texture)
        textures_[name] = std::move(texture);
    else
        textures_.erase(name);
    return raw;
}

Texture* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    failed_.clear();
    prefetched_.clear();
}

} // namespace engine
