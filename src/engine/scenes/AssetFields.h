/*
 * Connects texture and sprite fields to their two sources, built-in resources first and the
 * resolver second. Load turns a key into an asset and KeyOf does the reverse in the same order.
 */
#pragma once
// Texture and sprite fields in scene files: {"asset": key} names a built-in resource under the
// application's Resources folder, or else an asset the resolver finds (the installed bundles).
#include <memory>
#include <string>
#include <string_view>

#include "engine/graphics/BuiltinResources.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"
#include "engine/scenes/AssetResolver.h"
#include "engine/scenes/FieldCodec.h"

namespace rf::engine {

template <>
struct AssetTraits<Texture> {
    static constexpr const char* TYPE = "texture";
    static std::shared_ptr<Texture> Load(std::string_view key, std::string& error) {
        // The built-in resource wins when both sources know the key. One that exists but fails to
        // load is an error, with no second try at the resolver.
        if (!BuiltinResources::Get().Exists(key)) return AssetResolver::Get().FindTexture(key, error);
        auto texture = BuiltinResources::Get().LoadTexture(key);
        if (!texture) error = "does not decode";
        return texture;
    }
    static std::string KeyOf(const Texture& asset) {
        std::string key = BuiltinResources::Get().KeyOf(&asset);
        // An empty key from the built-in side means it does not know the object; the result is
        // empty if the resolver does not either.
        return key.empty() ? AssetResolver::Get().KeyOf(&asset) : key;
    }
};

template <>
struct AssetTraits<Sprite> {
    static constexpr const char* TYPE = "sprite";
    static std::shared_ptr<Sprite> Load(std::string_view key, std::string& error) {
        // The same precedence as for textures, so a key has one meaning for both kinds of field.
        if (!BuiltinResources::Get().Exists(key)) return AssetResolver::Get().FindSprite(key, error);
        auto sprite = BuiltinResources::Get().LoadSprite(key);
        if (!sprite) error = "does not decode";
        return sprite;
    }
    static std::string KeyOf(const Sprite& asset) {
        std::string key = BuiltinResources::Get().KeyOf(&asset);
        return key.empty() ? AssetResolver::Get().KeyOf(&asset) : key;
    }
};

}  // namespace rf::engine
