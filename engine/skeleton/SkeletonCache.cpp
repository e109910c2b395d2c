/*
 * Builds shared SkeletonModel objects from a skeleton path and an atlas path, doing file work only
 * for what is not held yet. A load looks for a finished model first, then goes through loadData
 * and loadAtlas, which keep decoded files and the names of those that failed to decode, and last
 * joins skin attachments to atlas regions. Attachments point into the skeleton data, so the model
 * holds a share of it; region coordinates are copied, so the atlas data is not needed afterwards.
 */
#include "engine/skeleton/SkeletonCache.h"

#include <unordered_map>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/graphics/TextureCache.h"
#include "engine/skeleton/AtlasReader.h"
#include "engine/skeleton/SkeletonReader.h"

namespace engine::skeleton {

// Searches the given skin, then the default one, so a skin need only list what differs. An index
// of -1 is skipped, so a failed findSkin result still gets default attachments. The pointer goes
// into this model and is valid only while the model lives.
const ResolvedAttachment* SkeletonModel::findAttachment(int skin, int slot, const std::string& name) const {
    if (name.empty()) return nullptr;
    for (int s : {skin, defaultSkin}) {
        if (s < 0 || s >= static_cast<int>(skinAttachments.size())) continue;
        for (const ResolvedAttachment& a : skinAttachments[static_cast<size_t>(s)]) {
            if (a.data->slot == slot && a.data->name == name) return &a;
        }
    }
    return nullptr;
}

int SkeletonModel::findSkin(const std::string& name) const {
    auto it = skinIndex.find(name);
    return it == skinIndex.end() ? -1 : it->second;
}

int SkeletonModel::findAnimation(const std::string& name) const {
    auto it = animationIndex.find(name);
    return it == animationIndex.end() ? -1 : it->second;
}

SkeletonCache& SkeletonCache::get() {
    static SkeletonCache instance;
    return instance;
}

// The broken names go too, so a file that failed to decode gets another try at the next load.
void SkeletonCache::clear() {
    data_.clear();
    brokenData_.clear();
    atlases_.clear();
    brokenAtlases_.clear();
    models_.clear();
}

std::shared_ptr<const SkeletonData> SkeletonCache::loadData(const std::string& file) {
    if (auto it = data_.find(file); it != data_.end()) return it->second;
    // Only a decode failure is remembered. A file that could not be read is tried again at the
    // next call, so it is picked up once it appears.
    if (brokenData_.count(file)) return nullptr;
    std::optional<std::string> bytes = FileUtils::get().getContents(file);
    if (!bytes) return nullptr;
    auto data = std::make_shared<SkeletonData>();
    if (!decodeSkeleton(*bytes, file, *data)) {
        brokenData_.insert(file);
        return nullptr;
    }
    data_[file] = data;
    return data;
}

std::shared_ptr<const AtlasData> SkeletonCache::loadAtlas(const std::string& file) {
    if (auto it = atlases_.find(file); it != atlases_.end()) return it->second;
    if (brokenAtlases_.count(file)) return nullptr;
    std::optional<std::string> text = FileUtils::get().getContents(file);
    if (!text) return nullptr;
    auto atlas = std::make_shared<AtlasData>();
    if (!decodeAtlas(*text, file, *atlas)) {
        brokenAtlases_.insert(file);
        return nullptr;
    }
    atlases_[file] = atlas;
    return atlas;
}

std::shared_ptr<const SkeletonModel> SkeletonCache::load(const std::string& skeletonFile,
                                                         const std::string& atlasFile) {
    // The separator keeps pairs apart: "ab" with "c" and "a" with "bc" would otherwise share the
    // key "abc".
    const std::string key = skeletonFile + '\n' + atlasFile;
    if (auto it = models_.find(key); it != models_.end()) return it->second;

    std::shared_ptr<const SkeletonData> data = loadData(skeletonFile);
    if (!data) {
        reportMissingAsset("skeleton", skeletonFile);
        return nullptr;
    }
    auto model = std::make_shared<SkeletonModel>();
    model->file = skeletonFile;
    model->atlasFile = atlasFile;
    model->data = data;
    for (size_t i = 0; i < data->skins.size(); ++i)
        model->skinIndex.emplace(data->skins[i].name, static_cast<int>(i));
    for (size_t i = 0; i < data->animations.size(); ++i)
        model->animationIndex.emplace(data->animations[i].name, static_cast<int>(i));
    for (size_t i = 0; i < data->bones.size(); ++i)
        model->boneIndex.emplace(data->bones[i].name, static_cast<int>(i));
    for (size_t i = 0; i < data->slots.size(); ++i)
        model->slotIndex.emplace(data->slots[i].name, static_cast<int>(i));
    // Needs skinIndex filled above. Stays -1 when no skin has that name, and findAttachment then
    // has no fallback.
    model->defaultSkin = model->findSkin("default");

    std::shared_ptr<const AtlasData> atlas = loadAtlas(atlasFile);
    if (!atlas) reportMissingAsset("atlas", atlasFile);
    std::shared_ptr<Texture> texture = atlas ? TextureCache::get().addImageShared(atlas->texture) : nullptr;
    model->texture = texture;

    // Points into atlas, which the local shared pointer keeps alive until the coordinates are
    // copied out.
    std::unordered_map<std::string, const AtlasRegionData*> regions;
    if (atlas) {
        for (const AtlasRegionData& r : atlas->regions)
            regions.emplace(r.name, &r);
    }
    // With no usable texture the divisors stay 1, which avoids dividing by zero and leaves the
    // coordinates in pixels.
    float texW = 1, texH = 1;
    if (texture && texture->getPixelsWide() > 0 && texture->getPixelsHigh() > 0) {
        texW = static_cast<float>(texture->getPixelsWide());
        texH = static_cast<float>(texture->getPixelsHigh());
        // A mismatch is only logged. The real texture size is the divisor: x 64 and width 32 in a
        // 256-pixel texture give u0 0.25 and u1 0.375.
        if (texture->getPixelsWide() != atlas->width || texture->getPixelsHigh() != atlas->height) {
            logAt(LogLevel::Warning, "atlas %s: texture %s is %dx%d, the atlas says %dx%d", atlasFile.c_str(),
                  atlas->texture.c_str(), texture->getPixelsWide(), texture->getPixelsHigh(), atlas->width,
                  atlas->height);
        }
    }
    model->skinAttachments.resize(data->skins.size());
    for (size_t s = 0; s < data->skins.size(); ++s) {
        auto& resolved = model->skinAttachments[s];
        resolved.reserve(data->skins[s].attachments.size());
        for (const AttachmentData& a : data->skins[s].attachments) {
            ResolvedAttachment r;
            r.data = &a;
            if (atlas) {
                auto it = regions.find(a.region);
                if (it == regions.end()) {
                    reportMissingAsset("atlas region", atlasFile + ":" + a.region);
                } else {
                    r.hasRegion = true;
                    r.u0 = static_cast<float>(it->second->x) / texW;
                    r.v0 = static_cast<float>(it->second->y) / texH;
                    r.u1 = static_cast<float>(it->second->x + it->second->width) / texW;
                    r.v1 = static_cast<float>(it->second->y + it->second->height) / texH;
                }
            }
            // Added even without a region, so the list stays parallel to the skin's attachments
            // and the entry still hides one with the same slot and name in the default skin.
            resolved.push_back(r);
        }
    }
    // Only complete models are kept, so a missing atlas or texture is reported on every use.
    if (atlas && texture) models_[key] = model;
    return model;
}

} // namespace engine::skeleton
