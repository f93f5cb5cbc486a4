#pragma once
// The second source of {"asset": key} fields, after the built-in resources: whoever owns the installed
// content (the client's asset service) sets a finder that loads an asset by key, or says why it cannot.
// Textures and audio clips are handed out as found; a bundle's sprite becomes an engine sprite over the
// bundle's texture, one per key while anything holds it. Every object handed out remembers its key, so
// a dump writes it back. One of the engine's services: the finder and the keys are the run's.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/Asset.h"
#include "engine/assets/AudioClip.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"

namespace rf::engine {

class AssetResolver final {
  public:
    // The asset of that key, or null with the reason in error.
    using Finder = std::function<std::shared_ptr<Asset>(std::string_view key, std::string& error)>;

    AssetResolver() = default;
    AssetResolver(const AssetResolver&) = delete;
    AssetResolver& operator=(const AssetResolver&) = delete;

    // The current engine's resolver, made on first use; throws without an engine.
    static AssetResolver& Get();

    // None (the default, or an empty function) leaves the built-in resources the only source.
    void SetFinder(Finder finder) { finder_ = std::move(finder); }
    bool HasFinder() const { return bool(finder_); }

    // Null with the reason in error when there is no finder, no such key, or the asset has another
    // type.
    std::shared_ptr<Texture> FindTexture(std::string_view key, std::string& error);
    std::shared_ptr<Sprite> FindSprite(std::string_view key, std::string& error);
    std::shared_ptr<AudioClip> FindAudioClip(std::string_view key, std::string& error);

    // The key an object handed out here was found by; "" for anything else.
    std::string KeyOf(const Object* object) const;

  private:
    std::shared_ptr<Asset> Find(std::string_view key, std::string& error);
    void Remember(const std::shared_ptr<Object>& object, std::string_view key);

    struct Known {
        std::weak_ptr<Object> object;
        std::string key;
    };
    Finder finder_;
    std::map<const Object*, Known> keys_;
    std::map<std::string, std::weak_ptr<Sprite>, std::less<>> sprites_;
};

}  // namespace rf::engine
