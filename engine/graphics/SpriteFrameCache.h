#pragma once
// Sprite frames by name, filled from sprite-sheet property lists ("sprites.plist": an XML
// property list with a "frames" dictionary and a "metadata" dictionary naming the texture).
// Sheets are outside input: a malformed or truncated list is refused whole with a log line
// naming the file and the line; a frame whose rectangle leaves its texture is skipped.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/graphics/SpriteFrame.h"

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache& get();

    /// Loads a sheet found through FileUtils, and its texture. Loading the same file again does
    /// nothing. False (after a log line) when the list or its texture cannot be used.
    bool addSpriteFramesWithFile(const std::string& plistFile);
    /// Parses sheet text against a given texture (or, when texture is null, the one its metadata
    /// names). nameForLog names the input in log lines. False when refused; nothing is added then.
    bool addSpriteFramesWithData(const std::string& plistText, const std::string& nameForLog,
                                 std::shared_ptr<Texture> texture = nullptr);
    /// Adds or replaces one frame.
    void addSpriteFrame(const SpriteFrame& frame);

    /// The frame of a name; null (counted with reportMissingAsset) when there is none. Valid
    /// until removeSpriteFrames().
    const SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    /// Same without reporting: for code that probes.
    const SpriteFrame* findSpriteFrame(const std::string& name) const;
    bool isSheetLoaded(const std::string& plistFile) const { return loadedSheets_.count(plistFile) != 0; }
    size_t size() const { return frames_.size(); }
    void removeSpriteFrames();

private:
    SpriteFrameCache() = default;
    std::unordered_map<std::string, std::unique_ptr<SpriteFrame>> frames_;
    std::unordered_set<std::string> loadedSheets_;
};

} // namespace engine
