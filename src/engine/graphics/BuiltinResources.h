#pragma once
// Pictures shipped with the application under its Resources folder, found by key: a path below the
// folder with its extension ("UI/logo.png", PNG or JPEG; a key without one tries ".png"). Loaded once
// per run (this is one of the engine's services) and shared. A key that would leave the folder, a missing
// file or a picture that does not decode is logged and gives null.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"

namespace rf::engine {

class BuiltinResources final {
  public:
    BuiltinResources() = default;
    BuiltinResources(const BuiltinResources&) = delete;
    BuiltinResources& operator=(const BuiltinResources&) = delete;

    // The current engine's resources, made on first use; throws without an engine.
    static BuiltinResources& Get();

    std::shared_ptr<Texture> LoadTexture(std::string_view key);
    // The whole texture as a sprite (pivot in the middle, no border).
    std::shared_ptr<Sprite> LoadSprite(std::string_view key);
    // Whether a key names a file that exists, without loading it.
    bool Exists(std::string_view key) const;
    // Drops what was loaded; holders keep their copies.
    void Clear();

  private:
    // The key with its extension, so "UI/logo" and "UI/logo.png" share one texture.
    static std::string CanonicalKey(std::string_view key);
    std::string ResolvePath(std::string_view key) const;

    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites_;
};

}  // namespace rf::engine
