#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include <array>
#include <fstream>

#include "engine/Paths.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/SpriteAsset.h"
#include "engine/graphics/BuiltinResources.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"
#include "support/EngineFixture.h"

namespace rf::engine::testing {
namespace {

TEST(TextureTest, FormatsSizeTheirPixelsAndDecodeToRGBA) {
    struct Case {
        ETextureFormat format;
        std::vector<std::uint8_t> pixel;
        std::array<std::uint8_t, 4> rgba;
    };
    for (const Case& c : {Case{ETextureFormat::RGB24, {10, 20, 30}, {10, 20, 30, 255}},
                          Case{ETextureFormat::RGBA32, {1, 2, 3, 4}, {1, 2, 3, 4}},
                          Case{ETextureFormat::Alpha8, {77}, {255, 255, 255, 77}},
                          Case{ETextureFormat::RGB565, {0x1F, 0xF8}, {255, 0, 255, 255}},
                          Case{ETextureFormat::RGBA4444, {0x0F, 0xF0}, {255, 0, 0, 255}}}) {
        Texture t(2, 1, c.format);
        std::vector<std::uint8_t> data = c.pixel;
        data.insert(data.end(), c.pixel.size(), 0);
        EXPECT_TRUE(t.LoadRawTextureData(data)) << Texture::FormatName(c.format);
        EXPECT_FALSE(t.LoadRawTextureData(std::vector<std::uint8_t>(data.size() + 1)));
        std::vector<std::uint8_t> rgba;
        ASSERT_TRUE(t.DecodeToRGBA(rgba));
        ASSERT_EQ(rgba.size(), 8u);
        EXPECT_EQ((std::array<std::uint8_t, 4>{rgba[0], rgba[1], rgba[2], rgba[3]}), c.rgba)
            << Texture::FormatName(c.format);
    }
    // Compressed formats keep their blocks and do not decode here.
    EXPECT_EQ(Texture::DataSize(ETextureFormat::ETC_RGB4, 5, 4), 2u * 8u);
    EXPECT_EQ(Texture::DataSize(ETextureFormat::ETC2_RGBA8, 4, 4), 16u);
    Texture etc(4, 4, ETextureFormat::ETC2_RGB);
    std::vector<std::uint8_t> rgba;
    EXPECT_FALSE(etc.DecodeToRGBA(rgba));
}

TEST(TextureTest, PngRoundTripKeepsPixelsAndSinglePixelsDecode) {
    Texture t(3, 2, ETextureFormat::RGBA32);
    std::vector<std::uint8_t> px(3 * 2 * 4);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 9);
    ASSERT_TRUE(t.LoadRawTextureData(px));
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(t.DecodeToRGBA(rgba));
    auto png = ImageCodec::EncodePng({3, 2, rgba});
    auto back = ImageCodec::Decode(png);
    EXPECT_EQ(back.width, 3u);
    EXPECT_EQ(back.height, 2u);
    EXPECT_EQ(back.rgba, px);
    // A single pixel reads back through the same conversion.
    Texture small(2, 1, ETextureFormat::RGB565);
    ASSERT_TRUE(small.LoadRawTextureData(std::vector<std::uint8_t>{0x00, 0xF8, 0xE0, 0x07}));
    std::uint8_t pixel[4];
    ASSERT_TRUE(small.GetPixel(1, 0, pixel));
    EXPECT_EQ((std::array<std::uint8_t, 4>{pixel[0], pixel[1], pixel[2], pixel[3]}),
              (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_FALSE(small.GetPixel(2, 0, pixel));
}

TEST(TextureTest, SpritesClipToTheirTextureAndGiveTextureCoordinates) {
    auto tex = std::make_shared<Texture>(100, 50, ETextureFormat::RGBA32);
    Sprite s(tex, {80, 10, 40, 20}, {0.5f, 0.5f}, 100, {2, 2, 2, 2});
    EXPECT_EQ(s.rect(), (Rect{80, 10, 20, 20}));
    EXPECT_EQ(s.uvRect(), (Rect{0.8f, 0.2f, 0.2f, 0.4f}));
    EXPECT_TRUE(s.HasBorder());
    EXPECT_EQ(Sprite::FromTexture(tex)->rect(), (Rect{0, 0, 100, 50}));
}

TEST(TextureTest, BundleAssetsBecomeTexturesAndSpritesTheUICanShow) {
    auto asset = Texture::FromStore("UI/Atlas/icons.texture", 2, 2, core::EPixelStore::RGB565,
                                    std::vector<std::uint8_t>(8, 0xFF));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->name(), "icons");
    SpriteAsset spriteAsset("UI/Atlas/icons/ok.sprite", asset, Rect{0, 0, 2, 1}, Vector2{0.5f, 0},
                            SpriteBorder{1, 0, 0, 0});
    auto sprite = Sprite::FromAsset(spriteAsset);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture(), asset);  // the bundle's own texture, not a copy
    EXPECT_EQ(sprite->texture()->format(), ETextureFormat::RGB565);
    EXPECT_EQ(sprite->rect(), (Rect{0, 0, 2, 1}));
    EXPECT_EQ(sprite->pivot(), (Vector2{0.5f, 0}));
    EXPECT_EQ(sprite->border().left, 1);
    // Encoded stores never reach here undecoded; a mismatched payload is refused.
    EXPECT_EQ(Texture::FromStore("x.texture", 4, 4, core::EPixelStore::RGBA32, std::vector<std::uint8_t>(3)),
              nullptr);
    EXPECT_EQ(Texture::FromStore("x.png", 1, 1, core::EPixelStore::Png, std::vector<std::uint8_t>(4)),
              nullptr);
    // Unloading the bundle with its objects gives the pixels back; reading a pixel then fails cleanly.
    asset->Destroy();
    std::uint8_t px[4];
    EXPECT_TRUE(asset->pixels().empty());
    EXPECT_FALSE(asset->GetPixel(0, 0, px));
    std::vector<std::uint8_t> rgba;
    EXPECT_FALSE(asset->DecodeToRGBA(rgba));
}

class BuiltinResourcesTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        root = std::filesystem::temp_directory_path() / ("rf-builtin-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "app/Resources/UI");
        std::filesystem::create_directories(root / "data");
        auto png = ImageCodec::EncodePng({2, 2, std::vector<std::uint8_t>(16, 200)});
        std::ofstream(root / "app/Resources/UI/logo.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        std::ofstream(root / "app/Resources/UI/broken.png") << "not a picture";
        Settings s = FixedSettings(10);
        s.appPath = root / "app";
        s.dataPath = root / "data";
        MakeEngine(s);
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

TEST_F(BuiltinResourcesTest, LoadsByKeyOnceAndRefusesKeysThatLeaveTheFolder) {
    BuiltinResources& res = BuiltinResources::Get();
    auto logo = res.LoadTexture("UI/logo.png");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->name(), "logo");
    EXPECT_EQ(logo->width(), 2);
    EXPECT_EQ(res.LoadTexture("UI/logo.png"), logo);
    EXPECT_EQ(res.LoadSprite("UI/logo")->texture(), logo);  // the extension may be left out
    EXPECT_EQ(res.LoadTexture("UI/missing.png"), nullptr);
    EXPECT_TRUE(log->Contains("Built-in resource not found: UI/missing.png"));
    EXPECT_EQ(res.LoadTexture("UI/broken.png"), nullptr);
    EXPECT_TRUE(log->Contains("is not a readable picture"));
    for (const char* bad : {"../data/x.png", "/etc/passwd", "UI\\logo.png", ""}) {
        EXPECT_EQ(res.LoadTexture(bad), nullptr) << bad;
        EXPECT_FALSE(res.Exists(bad)) << bad;
    }
    EXPECT_TRUE(log->Contains("Refused built-in resource key"));
}

}  // namespace
}  // namespace rf::engine::testing
