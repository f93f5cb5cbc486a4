/*
 * Loads pictures by key into textures and wraps those in sprites, with a cache for each under the
 * canonical key. LoadSprite goes through LoadTexture, so asking for a sprite also fills the
 * texture cache. Results are cached only on success; a failing key is tried and logged again at
 * the next request.
 */
#include "engine/graphics/BuiltinResources.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "core/formats/ResourceNames.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/assets/ImageCodec.h"

namespace rf::engine {

BuiltinResources& BuiltinResources::Get() {
    return Engine::RunServices().GetOrAdd<BuiltinResources>();
}

std::string BuiltinResources::CanonicalKey(std::string_view key) {
    std::string canonical(key);
    if (!canonical.empty() && !std::filesystem::path(canonical).has_extension()) canonical += ".png";
    return canonical;
}

std::string BuiltinResources::ResolvePath(std::string_view key) const {
    if (!core::ResourceNames::IsSafeName(key)) return {};
    return (std::filesystem::path(Paths::resourcesPath()) / CanonicalKey(key)).string();
}

bool BuiltinResources::Exists(std::string_view key) const {
    std::string path = ResolvePath(key);
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::shared_ptr<Texture> BuiltinResources::LoadTexture(std::string_view key) {
    if (auto it = textures_.find(CanonicalKey(key)); it != textures_.end()) return it->second;
    std::string path = ResolvePath(key);
    if (path.empty()) {
        Log::Error("Refused built-in resource key " + core::ResourceNames::Printable(key));
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Built-in resource not found: " + std::string(key));
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Starts at 0 by 0 since the size is known only after decoding.
    auto texture = std::make_shared<Texture>(0, 0, ETextureFormat::RGBA32);
    try {
        DecodedImage image = ImageCodec::Decode(bytes);
        texture->Reinitialize(static_cast<int>(image.width), static_cast<int>(image.height),
                              ETextureFormat::RGBA32);
        texture->LoadRawTextureData(image.rgba);
    } catch (const std::exception& e) {
        Log::Error("Built-in resource " + std::string(key) + " is not a readable picture: " + e.what());
        return nullptr;
    }
    std::string name = std::filesystem::path(std::string(key)).stem().string();
    // "UI/logo.png" is named "logo". The name has to be set before the texture is returned, as
    // Sprite copies it when it is built.
    texture->SetName(name);
    textures_.emplace(CanonicalKey(key), texture);
    return texture;
}

std::shared_ptr<Sprite> BuiltinResources::LoadSprite(std::string_view key) {
    if (auto it = sprites_.find(CanonicalKey(key)); it != sprites_.end()) return it->second;
    // FromTexture turns a null texture into a null sprite, which is then not cached.
    std::shared_ptr<Sprite> sprite = Sprite::FromTexture(LoadTexture(key));
    if (sprite) sprites_.emplace(CanonicalKey(key), sprite);
    return sprite;
}

void BuiltinResources::Clear() {
    // Both go together: cached sprites hold their textures, so clearing the textures alone would
    // let a later load make a second copy beside the old one.
    textures_.clear();
    sprites_.clear();
}

}  // namespace rf::engine
