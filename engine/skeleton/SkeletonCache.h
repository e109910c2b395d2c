#pragma once
// Parsed skeleton files and atlases, shared by every SkeletonAnimation that names them. A file
// is read and checked once; the model binds a skeleton to an atlas (regions resolved to texture
// coordinates) and to the atlas texture, held through the TextureCache.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/graphics/Texture.h"
#include "engine/skeleton/AtlasFormat.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine::skeleton {

/// An attachment with its region found in the atlas.
struct ResolvedAttachment {
    const AttachmentData* data = nullptr;
    bool hasRegion = false;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0; // texture coordinates, v from the top
};

/// A skeleton bound to its atlas. Immutable once built; shared by all instances.
struct SkeletonModel {
    std::string file;
    std::string atlasFile;
    std::shared_ptr<const SkeletonData> data;
    std::shared_ptr<Texture> texture; // null when the atlas or its texture is missing
    std::vector<std::vector<ResolvedAttachment>> skinAttachments; // parallel to data->skins
    std::unordered_map<std::string, int> skinIndex;
    std::unordered_map<std::string, int> animationIndex;
    std::unordered_map<std::string, int> boneIndex;
    std::unordered_map<std::string, int> slotIndex;
    int defaultSkin = -1; // the skin named "default": where a skin's missing attachments come from

    /// The attachment of a slot under a name in a skin (or, failing that, in "default").
    const ResolvedAttachment* findAttachment(int skin, int slot, const std::string& name) const;
    int findSkin(const std::string& name) const;
    int findAnimation(const std::string& name) const;
};

class SkeletonCache {
public:
    static SkeletonCache& get();

    /// The model of a skeleton file with an atlas, loading what is not cached. Null when the
    /// skeleton file is missing or malformed (reported as a missing asset on every call). A
    /// missing or malformed atlas or texture still gives a model, which draws nothing.
    std::shared_ptr<const SkeletonModel> load(const std::string& skeletonFile, const std::string& atlasFile);
    /// Forgets everything (tests; instances keep the models they hold).
    void clear();
    size_t modelCount() const { return models_.size(); }

private:
    SkeletonCache() = default;
    std::shared_ptr<const SkeletonData> loadData(const std::string& file);
    std::shared_ptr<const AtlasData> loadAtlas(const std::string& file);

    std::unordered_map<std::string, std::shared_ptr<const SkeletonData>> data_;
    std::unordered_set<std::string> brokenData_;
    std::unordered_map<std::string, std::shared_ptr<const AtlasData>> atlases_;
    std::unordered_set<std::string> brokenAtlases_;
    std::unordered_map<std::string, std::shared_ptr<const SkeletonModel>> models_;
};

} // namespace engine::skeleton
