// The scene files' second asset source: keys handed to the finder, the finder's objects typed and
// remembered by key, and the built-in resources' own error kept when nobody set a finder.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/audio/AudioFields.h"
#include "engine/scenes/AssetFields.h"
#include "engine/scenes/AssetResolver.h"

namespace rf::engine {
namespace {

TEST(AssetResolverTest, FoundAssetsAreTypedAndKeepTheirKeys) {
    Engine engine;
    auto clip = std::make_shared<AudioClip>("Sound/Hit.wav", 1, 8000, 16, 0, std::vector<std::uint8_t>{});
    auto texture = std::make_shared<Texture>(4, 4, ETextureFormat::Alpha8);
    std::vector<std::string> asked;
    std::string error;
    EXPECT_FALSE(AssetTraits<AudioClip>::Load("Hit", error));
    EXPECT_EQ(error, "is not among the built-in resources");  // no finder: built-ins only

    AssetResolver::Get().SetFinder([&](std::string_view key, std::string& why) -> std::shared_ptr<Asset> {
        asked.emplace_back(key);
        if (key == "Hit") return clip;
        if (key == "Tex") return texture;
        if (key == "Broken") why = "is in a bundle that does not load";
        return nullptr;
    });
    EXPECT_EQ(AssetTraits<AudioClip>::Load("Hit", error), clip);
    EXPECT_EQ(AssetTraits<AudioClip>::KeyOf(*clip), "Hit");
    EXPECT_EQ(AssetTraits<Texture>::Load("Tex", error), texture);
    EXPECT_EQ(AssetTraits<Texture>::KeyOf(*texture), "Tex");
    EXPECT_EQ(AssetTraits<Texture>::KeyOf(Texture(1, 1, ETextureFormat::Alpha8)), "");

    struct Case {
        std::string key, error;
    };
    for (const Case& c :
         std::vector<Case>{{"Tex", "is a Texture2D, not a sprite"},
                           {"Hit", "is an AudioClip, not a sprite"},
                           {"Broken", "is in a bundle that does not load"},
                           {"Nope", "is neither a built-in resource nor in an installed bundle"}}) {
        EXPECT_FALSE(AssetTraits<Sprite>::Load(c.key, error)) << c.key;
        EXPECT_EQ(error, c.error) << c.key;
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"Hit", "Tex", "Tex", "Hit", "Broken", "Nope"}));
}

}  // namespace
}  // namespace rf::engine
