#pragma once
// Texture and sprite fields in scene files: {"asset": key} names a built-in resource under the
// application's Resources folder (bundles come later as a second source).
#include <memory>
#include <string>
#include <string_view>

#include "engine/graphics/BuiltinResources.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"
#include "engine/scenes/FieldCodec.h"

namespace rf::engine {

template <>
struct AssetTraits<Texture> {
    static constexpr const char* TYPE = "texture";
    static std::shared_ptr<Texture> Load(std::string_view key, std::string& error) {
        if (!BuiltinResources::Get().Exists(key)) {
            error = "is not among the built-in resources";
            return nullptr;
        }
        auto texture = BuiltinResources::Get().LoadTexture(key);
        if (!texture) error = "does not decode";
        return texture;
    }
    static std::string KeyOf(const Texture& asset) { return BuiltinResources::Get().KeyOf(&asset); }
};

template <>
struct AssetTraits<Sprite> {
    static constexpr const char* TYPE = "sprite";
    static std::shared_ptr<Sprite> Load(std::string_view key, std::string& error) {
        if (!BuiltinResources::Get().Exists(key)) {
            error = "is not among the built-in resources";
            return nullptr;
        }
        auto sprite = BuiltinResources::Get().LoadSprite(key);
        if (!sprite) error = "does not decode";
        return sprite;
    }
    static std::string KeyOf(const Sprite& asset) { return BuiltinResources::Get().KeyOf(&asset); }
};

}  // namespace rf::engine
