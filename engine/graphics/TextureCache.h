#pragma once
// Textures by file name, loaded once through the resource search folders and kept until
// removeAllTextures(). Only PNG files are decoded; a name ending in ".pvr.ccz" (a compressed
// atlas format other platforms use) is looked up as the ".png" of the same stem.
//
// A missing or unreadable texture is counted with reportMissingAsset on every lookup (the log
// line appears once per name) and yields null; callers draw nothing for it. A file whose header
// is sound is cached at once with its size and decoded on first use (see Texture); one whose
// image data then proves damaged is counted once and draws nothing.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/graphics/Texture.h"

namespace engine {

class TextureCache {
public:
    static TextureCache& get();

    /// The texture of a file found through FileUtils, loaded on first use; null when missing or
    /// broken. The cache owns it; the pointer stays valid until removeAllTextures().
    Texture* addImage(const std::string& file);
    /// Same, sharing ownership (sprite frames hold their texture this way, so clearing the cache
    /// never leaves a frame pointing at freed pixels).
    std::shared_ptr<Texture> addImageShared(const std::string& file);
    /// Adds a texture made in memory under a name (replacing one of that name).
    Texture* addTexture(const std::string& name, std::shared_ptr<Texture> texture);
    /// The cached texture of a name, or null; never loads and never reports.
    Texture* getTextureForKey(const std::string& name) const;
    /// From now on, each PNG texture loaded hands its decoding to run at once (see
    /// Texture::decodeAhead): a window decodes its sheets on worker threads while the scene is
    /// built, and its first frame only waits for what is not done yet. Empty: decode on first
    /// use, on the thread that asks (the headless default, where a launch decodes nothing).
    /// With premultiplied, the tasks premultiply what they decode for the renderer's upload
    /// (see Texture::decodeAhead), so the upload does not do it on the drawing thread.
    void setDecodeRunner(std::function<void(std::function<void()>)> run, bool premultiplied = false) {
        decodeRunner_ = std::move(run);
        premultiplyAhead_ = premultiplied;
    }
    /// Reads a file (a name FileUtils finds now) and hands its decoding to the decode runner at
    /// once, before anything asks for it: a front-end that knows the first frames' sheets can
    /// start them while its window is still being made. A later addImage of any name that
    /// finds the same file takes it over, decoding done or under way. False when there is no
    /// runner, the file is missing or is no sound PNG (the later addImage then reports it).
    bool prefetch(const std::string& file);
    /// Forgets what prefetch started and nothing took (a guess the game's choice of assets did not
    /// confirm), logging each; returns how many.
    size_t dropUnclaimedPrefetches();
    /// Drops the cache's references (and the memory of failed names and prefetches).
    void removeAllTextures();
    size_t size() const { return textures_.size(); }

private:
    TextureCache() = default;
    std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
    std::unordered_set<std::string> failed_;
    // Prefetched textures by the full path of their file, until a name finding it takes one.
    std::unordered_map<std::string, std::shared_ptr<Texture>> prefetched_;
    std::function<void(std::function<void()>)> decodeRunner_;
    bool premultiplyAhead_ = false;
};

} // namespace engine
