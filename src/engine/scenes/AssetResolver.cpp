/*
 * Finds assets by key through the finder that was set, checks that they have the type asked for,
 * and records the key of each object handed out. Find does the lookup and words the failure, the
 * typed methods cast and call Remember, and KeyOf answers from those records. The records hold
 * weak references, so they keep nothing alive.
 */
#include "engine/scenes/AssetResolver.h"

#include "engine/Engine.h"
#include "engine/assets/SpriteAsset.h"

namespace rf::engine {
namespace {

// The error then reads properly: "is an AudioClip, not a texture", but "is a Texture2D, not a
// sprite".
std::string Article(const char* kind) {
    const char first = kind[0];
    const bool vowel = first == 'A' || first == 'E' || first == 'I' || first == 'O' || first == 'U';
    return std::string(vowel ? "an " : "a ") + kind;
}

}  // namespace

AssetResolver& AssetResolver::Get() {
    return Engine::RunServices().GetOrAdd<AssetResolver>();
}

std::shared_ptr<Asset> AssetResolver::Find(std::string_view key, std::string& error) {
    if (!finder_) {
        error = "is not among the built-in resources";
        return nullptr;
    }
    // Old text would otherwise pass for the finder's own reason and suppress the general message
    // below.
    error.clear();
    std::shared_ptr<Asset> found = finder_(key, error);
    if (!found && error.empty()) error = "is neither a built-in resource nor in an installed bundle";
    return found;
}

void AssetResolver::Remember(const std::shared_ptr<Object>& object, std::string_view key) {
    // Entries of dead objects are swept on each call, which keeps the map from growing with
    // everything ever loaded.
    for (auto it = keys_.begin(); it != keys_.end();)
        it = it->second.object.expired() ? keys_.erase(it) : std::next(it);
    keys_[object.get()] = Known{object, std::string(key)};
}

std::shared_ptr<Texture> AssetResolver::FindTexture(std::string_view key, std::string& error) {
    std::shared_ptr<Asset> found = Find(key, error);
    if (!found) return nullptr;
    auto texture = std::dynamic_pointer_cast<Texture>(found);
    if (!texture) {
        error = std::string("is ") + Article(found->KindName()) + ", not a texture";
        return nullptr;
    }
    Remember(texture, key);
    return texture;
}

std::shared_ptr<Sprite> AssetResolver::FindSprite(std::string_view key, std::string& error) {
    if (auto it = sprites_.find(key); it != sprites_.end())
        if (auto held = it->second.lock()) return held;
    std::shared_ptr<Asset> found = Find(key, error);
    if (!found) return nullptr;
    auto asset = std::dynamic_pointer_cast<SpriteAsset>(found);
    if (!asset) {
        error = std::string("is ") + Article(found->KindName()) + ", not a sprite";
        return nullptr;
    }
    std::shared_ptr<Sprite> sprite = Sprite::FromAsset(*asset);
    if (!sprite) {
        error = "has lost its texture";
        return nullptr;
    }
    sprites_[std::string(key)] = sprite;
    Remember(sprite, key);
    return sprite;
}

std::shared_ptr<AudioClip> AssetResolver::FindAudioClip(std::string_view key, std::string& error) {
    std::shared_ptr<Asset> found = Find(key, error);
    if (!found) return nullptr;
    auto clip = std::dynamic_pointer_cast<AudioClip>(found);
    if (!clip) {
        error = std::string("is ") + Article(found->KindName()) + ", not an audio clip";
        return nullptr;
    }
    Remember(clip, key);
    return clip;
}

std::string AssetResolver::KeyOf(const Object* object) const {
    auto it = keys_.find(object);
    // The map is keyed by address, which a new object may reuse after the old one dies; the
    // expired check keeps it from inheriting the old key.
    if (it == keys_.end() || it->second.object.expired()) return {};
    return it->second.key;
}

}  // namespace rf::engine
