/*
 * Writes small asset bundles, loads them back through an AssetStore and checks the objects, error
 * texts and load counts that come out. The helpers at the top make entries and encoded contents, a
 * BundleWriter packs them, and the fixture puts the result in a folder of its own for each test.
 * Loading has two stages that the tests keep apart: opening a bundle reads its table, and an
 * asset's contents are read and decoded when that asset is asked for. The later tests follow the
 * assets after their bundle is unloaded, and check the picture codec and the chunk stream decoder
 * directly.
 */
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/assets/AtlasTable.h"
#include "core/assets/BundleWriter.h"
#include "core/formats/ChunkStreamWriter.h"
#include "core/formats/FormatError.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleCreateRequest.h"
#include "engine/assets/AssetBundleRequest.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/AtlasAsset.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/PrefabAsset.h"
#include "engine/assets/SpriteAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/graphics/Texture.h"
#include "support/EngineFixture.h"
#include "support/PcmWav.h"

namespace rf::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;
using core::BundleEntry;
using core::EAssetType;
using core::EPixelStore;

BundleEntry Entry(std::string path, EAssetType type) {
    BundleEntry e;
    e.path = std::move(path);
    e.type = type;
    return e;
}
BundleEntry TextureEntry(std::string path, std::uint32_t w, std::uint32_t h, EPixelStore store) {
    auto e = Entry(std::move(path), EAssetType::Texture);
    e.texture = {w, h, store};
    return e;
}
Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A 4x2 picture whose pixel (x, y), counted from the bottom row, is (x*60, y*120, 30, 255).
DecodedImage Picture() {
    DecodedImage img{4, 2, {}};
    // The outer loop runs over y from 0, so the bottom row is stored first. Green is the channel
    // that tells the rows apart: 0 in the bottom row, 120 in the top one.
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            img.rgba.insert(img.rgba.end(), {std::uint8_t(x * 60), std::uint8_t(y * 120), 30, 255});
    return img;
}

// Compresses the picture in memory with libjpeg. JPEG has no alpha channel, so the fourth byte of
// each pixel is dropped, and the result is close to the input but not equal to it.
Bytes Jpeg(const DecodedImage& img) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    // The error handler must be in place before the compressor is created, because creation
    // already reports problems through it.
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 the library allocates the output itself and may replace it as
    // it grows, so out and size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = img.width;
    info.image_height = img.height;
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    // The defaults are derived from the input colour space, so in_color_space has to be set before
    // this call, and the quality after it, or the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    // Walks the stored rows backwards. For the 4x2 picture y = 0 starts at byte (2 - 1 - 0) * 4 *
    // 4 = 16, the top row, and y = 1 at byte 0.
    for (std::uint32_t y = 0; y < img.height; ++y) {
        // Files hold the top row first.
        JSAMPROW row = const_cast<std::uint8_t*>(img.rgba.data()) + (img.height - 1 - y) * img.width * 4;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Destroying the compressor does not release the output buffer, so it is copied here and then
    // freed by hand.
    Bytes b(out, out + size);
    std::free(out);
    return b;
}

Bytes Wav(std::uint16_t channels, std::uint32_t rate, std::uint32_t frames) {
    std::string wav = rf::test::PcmWav(channels, rate, frames, 0x22);
    return Bytes(wav.begin(), wav.end());
}

// Gives each test an empty folder and a fresh store on the fixture's engine, so counters and
// cached assets start from nothing.
class AssetBundleTest : public testing::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The test name keeps tests apart and the process id keeps parallel runs apart. Ids are
        // reused, so a folder left by an earlier run is removed before this one is made.
        dir = std::filesystem::temp_directory_path() /
              ("rf_assets_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        store = std::make_unique<AssetStore>(engine.get());
    }
    void TearDown() override {
        // The store was given a plain pointer to the engine, so it has to go before the base class
        // tears the engine down.
        store.reset();
        std::filesystem::remove_all(dir);
        EngineTest::TearDown();
    }

    // Finishes the writer and stores its bytes under the test's folder. The stream is a temporary
    // that closes at the end of its statement, so the file is complete on disk before the path is
    // returned.
    std::filesystem::path Write(const std::string& name, core::BundleWriter& w) {
        auto path = dir / name;
        Bytes b = w.Finish();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return path;
    }

    // One bundle of every kind of asset.
    std::filesystem::path Sample() {
        core::BundleWriter w;
        // No bundle called "common" is written. The dependency is a name to be read back, and the
        // sample loads without it.
        w.AddDependency("common");
        auto raw = core::PixelStore::FromRgba32(EPixelStore::RGB24, Picture().rgba, 4, 2);
        w.Add(TextureEntry("UI/Atlas/Main.png", 4, 2, EPixelStore::RGB24), *raw);
        w.Add(TextureEntry("UI/Pic/encoded.png", 4, 2, EPixelStore::Png), ImageCodec::EncodePng(Picture()));
        w.Add(TextureEntry("UI/Pic/photo.jpg", 4, 2, EPixelStore::Jpeg), Jpeg(Picture()));
        auto sprite = Entry("UI/Atlas/Main/btn_ok.sprite", EAssetType::Sprite);
        // The sprite names its texture by the full path of another entry, and has no contents of
        // its own. Rect elements 2 and 3 are width and height, and border element 0 is the left
        // edge; the pivot stays at its default, which reads back as the middle.
        sprite.sprite.texture = "UI/Atlas/Main.png";
        sprite.sprite.rect[2] = 4;
        sprite.sprite.rect[3] = 2;
        sprite.sprite.border[0] = 1;
        w.Add(sprite, {});
        core::AtlasTable atlas;
        atlas.atlasNames = {"Main"};
        atlas.spritePaths = {"UI/Atlas/Main/btn_ok.sprite"};
        w.Add(Entry("UI/Atlas.asset", EAssetType::Atlas), atlas.Serialize());
        w.Add(Entry("Text/hello.txt", EAssetType::Text), Text("hello"));
        w.Add(Entry("Data/table.bytes", EAssetType::Bytes), Bytes{0, 1, 2});
        // 11025 frames at 22050 a second last half a second. Two channels of two bytes make 4
        // bytes a frame, so 44100 bytes of samples.
        w.Add(Entry("Sound/hit.wav", EAssetType::Audio), Wav(2, 22050, 11025));
        w.Add(Entry("UI/Panels/Panel_Main.prefab", EAssetType::Prefab),
              Text(R"({"name":"P","objects":[{"name":"P"}]})"));
        w.Add(Entry("Effects/Particle_00007.prefab", EAssetType::Particle), Text(R"({"objects":[]})"));
        return Write("ui_main.abpak", w);
    }

    // Loads an asset that is expected to exist and to be of type T. A failure is recorded with the
    // asset's name but does not end the test, and null is returned.
    template <typename T>
    std::shared_ptr<T> Load(AssetBundle& bundle, const std::string& name) {
        std::string error;
        auto asset = bundle.LoadAsset(name, error);
        EXPECT_EQ(error, "") << name;
        auto typed = std::dynamic_pointer_cast<T>(asset);
        EXPECT_TRUE(typed) << name;
        return typed;
    }

    std::filesystem::path dir;
    std::unique_ptr<AssetStore> store;
};

TEST_F(AssetBundleTest, EveryKindOfAssetLoadsAsAnEngineObject) {
    std::string error;
    auto bundle = store->LoadBundle(Sample(), error);
    ASSERT_TRUE(bundle) << error;
    EXPECT_EQ(bundle->name(), "ui_main");
    EXPECT_EQ(bundle->dependencies(), std::vector<std::string>{"common"});

    // An asset answers to its file name without folder or extension, as here, and also to its full
    // path, as with the photo below.
    auto raw = Load<Texture>(*bundle, "Main");
    EXPECT_EQ(raw->format(), ETextureFormat::RGB24);
    std::vector<std::uint8_t> rgba;
    // RGB24 keeps no alpha, yet the comparison holds for all four channels because the picture is
    // opaque and decoding fills in 255.
    ASSERT_TRUE(raw->DecodeToRGBA(rgba));
    EXPECT_EQ(rgba, Picture().rgba);  // rows as stored, bottom first
    EXPECT_EQ(raw->name(), "Main");
    auto png = Load<Texture>(*bundle, "encoded");
    EXPECT_EQ(png->format(), ETextureFormat::RGBA32);
    EXPECT_EQ(png->pixels(), Picture().rgba);  // decoded bottom row first
    auto jpg = Load<Texture>(*bundle, "UI/Pic/photo.jpg");
    ASSERT_EQ(jpg->pixels().size(), 4u * 2 * 4);
    // Lossy, but the rows must not be swapped: the top row is much greener than the bottom one.
    EXPECT_GT(jpg->pixels()[4 * 4 + 1], jpg->pixels()[1] + 60);

    auto sprite = Load<SpriteAsset>(*bundle, "btn_ok");
    EXPECT_EQ(sprite->texture(), raw);  // the same texture object, not a second copy
    EXPECT_EQ(sprite->rect(), Rect(0, 0, 4, 2));
    EXPECT_FLOAT_EQ(sprite->pivot().x, 0.5f);
    EXPECT_FLOAT_EQ(sprite->border().left, 1);

    auto atlas = Load<AtlasAsset>(*bundle, "Atlas");
    ASSERT_EQ(atlas->sprites().size(), 1u);
    // Sprites reached through the atlas come from the same cache as those loaded by name, so the
    // pointers are equal.
    EXPECT_EQ(atlas->sprites()[0], sprite);
    EXPECT_EQ(atlas->atlasNames()[0], "Main");

    EXPECT_EQ(Load<TextAsset>(*bundle, "hello")->text(), "hello");
    EXPECT_EQ(Load<TextAsset>(*bundle, "table")->bytes().size(), 3u);
    auto clip = Load<AudioClip>(*bundle, "hit");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->samples(), 11025u);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    EXPECT_EQ(clip->data().size(), 11025u * 4);
    auto prefab = Load<PrefabAsset>(*bundle, "Panel_Main");
    EXPECT_EQ(prefab->scene()["objects"][0]["name"], "P");
    EXPECT_EQ(Load<PrefabAsset>(*bundle, "Particle_00007")->type(), EAssetType::Particle);

    std::string none;
    EXPECT_EQ(bundle->LoadAsset("missing", none), nullptr);
    EXPECT_EQ(none, "");  // absent is not an error

    // Ten assets made once each; asking again hands out the same objects.
    EXPECT_EQ(store->counters().assetLoads, 10u);
    EXPECT_EQ(Load<Texture>(*bundle, "Main"), raw);
    EXPECT_EQ(store->counters().assetLoads, 10u);
    // Loading assets does not count as reading the bundle again; the one read is the table at the
    // start.
    EXPECT_EQ(store->counters().bundleReads, 1u);
}

TEST_F(AssetBundleTest, AsyncLoadsFinishInTheRoutinePassAndSpreadOverFrames) {
    core::BundleWriter w;
    for (int i = 0; i < 5; ++i)
        w.Add(Entry("Data/part" + std::to_string(i) + ".bytes", EAssetType::Bytes),
              Bytes(1000, std::uint8_t(i)));
    auto path = Write("parts.abpak", w);
    // The budget is no hard cap: the third asset takes the frame to 3000 bytes and is still
    // finished in it.
    store->SetFrameBudget(2500);  // two and a half assets a frame

    std::vector<std::string> journal;
    // The captures live in the lambda object, not in the coroutine, so routine must outlive every
    // step the engine runs. It does, being a local of the test that lasts past Steps.
    auto routine = [&]() -> Enumerator {
        auto create = store->LoadBundleAsync(path);
        // Asking only queues the work. Even a small file is not read inside the call, so the
        // request cannot be done yet.
        EXPECT_FALSE(create->IsDone());
        co_yield create;
        journal.push_back("bundle@" + std::to_string(engine->FrameCount()));
        auto all = create->assetBundle()->LoadAllAssetsAsync();
        co_yield all;
        journal.push_back("all@" + std::to_string(engine->FrameCount()) + ":" +
                          std::to_string(all->allAssets().size()));
        // part3 was cached by the load-all and costs no second load, but yielding still hands over
        // to the next frame, hence frame 4. Its bytes are all 3, which is the last number in the
        // journal entry.
        auto one = create->assetBundle()->LoadAssetAsync("part3");
        co_yield one;
        journal.push_back("one@" + std::to_string(engine->FrameCount()) + ":" +
                          std::to_string(std::static_pointer_cast<TextAsset>(one->asset())->bytes()[0]));
    };
    engine->Routines().Start(std::make_shared<Enumerator>(routine()));
    Steps(6);
    // Frame 1 reads the table; frames 2 and 3 read three and two assets; the cached one is at hand in 4.
    EXPECT_EQ(journal, (std::vector<std::string>{"bundle@1", "all@3:5", "one@4:3"}));
    EXPECT_EQ(store->counters().assetLoads, 5u);
}

TEST_F(AssetBundleTest, BadBundlesAndBadAssetsFailWithClearErrors) {
    std::string error;
    EXPECT_EQ(store->LoadBundle(dir / "missing.abpak", error), nullptr);
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    std::ofstream(dir / "junk.abpak") << "this is not a bundle at all";
    EXPECT_EQ(store->LoadBundle(dir / "junk.abpak", error), nullptr);
    EXPECT_NE(error.find("not a bundle file"), std::string::npos) << error;
    // The same bad file through the async path: the request still becomes done, with a null bundle
    // and the error on it. Poll stands in for a frame here.
    auto create = store->LoadBundleAsync(dir / "junk.abpak");
    store->Poll();
    EXPECT_TRUE(create->IsDone());
    EXPECT_EQ(create->assetBundle(), nullptr);
    EXPECT_NE(create->error().find("not a bundle file"), std::string::npos);

    core::BundleWriter w;
    Bytes png = ImageCodec::EncodePng(Picture());
    Bytes brokenPng = png;
    brokenPng.resize(png.size() / 2);
    w.Add(TextureEntry("broken.png", 4, 2, EPixelStore::Png), brokenPng);
    // A valid 4x2 picture under a table entry that claims 8x8, so the mismatch itself is what must
    // be caught.
    w.Add(TextureEntry("liar.png", 8, 8, EPixelStore::Png), png);
    w.Add(TextureEntry("notjpeg.jpg", 4, 2, EPixelStore::Jpeg), Text("no jpeg here"));
    // This entry and the next share the name "bad". The bare name reaches the WAV, and the prefab
    // needs its extension.
    w.Add(Entry("bad.wav", EAssetType::Audio), Text("RIFF"));
    w.Add(Entry("bad.prefab", EAssetType::Prefab), Text("[1, 2"));
    core::AtlasTable atlas;
    atlas.atlasNames = {"A"};
    atlas.spritePaths = {"bad.wav"};
    w.Add(Entry("Atlas.asset", EAssetType::Atlas), atlas.Serialize());
    w.Add(Entry("good.bytes", EAssetType::Bytes), Bytes(64, 1));
    // Opening succeeds although six of the seven entries are unusable, since contents are not
    // checked until an asset is loaded.
    auto bundle = store->LoadBundle(Write("bad.abpak", w), error);
    ASSERT_TRUE(bundle) << error;
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"broken", "asset \"broken.png\": PNG:"},
        {"liar", "picture is 4x2, the table says 8x8"},
        {"notjpeg", "asset \"notjpeg.jpg\": JPEG:"},
        {"bad", "WAV: not a RIFF/WAVE file"},
        {"bad.prefab", "not a scene file"},
        {"Atlas", "atlas names \"bad.wav\", not a sprite of its bundle"},
    };
    // The error string is shared by all cases, but every case looks for a different text, so a
    // message left from the case before cannot pass.
    for (const auto& c : cases) {
        EXPECT_EQ(bundle->LoadAsset(c.name, error), nullptr) << c.name;
        EXPECT_NE(error.find(c.text), std::string::npos) << c.name << ": " << error;
    }
    // A load-all goes on past the failures and reports the first.
    auto all = bundle->LoadAllAssetsAsync();
    store->Poll();
    ASSERT_TRUE(all->IsDone());
    EXPECT_EQ(all->allAssets().size(), 1u);
    EXPECT_NE(all->error().find("broken.png"), std::string::npos) << all->error();

    // The file cut after its table was read: the asset fails, nothing crashes.
    core::BundleWriter w2;
    w2.Add(Entry("big.bytes", EAssetType::Bytes), Bytes(4096, 7));
    auto path = Write("cut.abpak", w2);
    auto cut = store->LoadBundle(path, error);
    ASSERT_TRUE(cut);
    // Opening the bundle read the table, not the contents, so the cut comes to light at LoadAsset.
    std::filesystem::resize_file(path, 200);
    EXPECT_EQ(cut->LoadAsset("big", error), nullptr);
    EXPECT_NE(error.find("ended early"), std::string::npos) << error;
}

TEST_F(AssetBundleTest, ReleasedAssetsStayCachedUntilAReleasePassFindsThemUnheld) {
    std::string error;
    auto bundle = store->LoadBundle(Sample(), error);
    ASSERT_TRUE(bundle);
    auto sprite = Load<SpriteAsset>(*bundle, "btn_ok");
    // The returned shared pointer dies at the end of the statement, so from here the store's cache
    // alone keeps the text alive. The picture on the next line is in the same state.
    std::weak_ptr<TextAsset> text = Load<TextAsset>(*bundle, "hello");
    std::weak_ptr<Texture> png = Load<Texture>(*bundle, "encoded");

    // Passing false closes the bundle but leaves its loaded objects alive, and the store takes
    // them over. New loads from the bundle are refused from now on.
    bundle->Unload(false);
    EXPECT_TRUE(bundle->IsUnloaded());
    EXPECT_TRUE(store->LoadedBundles().empty());
    EXPECT_EQ(store->ReleasedAssetCount(), 4u);  // sprite, its texture, text, png
    EXPECT_FALSE(text.expired());                // cached, though nothing holds it
    EXPECT_EQ(bundle->LoadAsset("Atlas", error), nullptr);
    EXPECT_NE(error.find("unloaded"), std::string::npos);

    EXPECT_EQ(store->UnloadUnusedAssets(), 2u);  // text and png; the sprite is held, and holds its texture
    EXPECT_TRUE(text.expired());
    EXPECT_TRUE(png.expired());
    EXPECT_TRUE(sprite->IsAlive());
    EXPECT_TRUE(sprite->texture()->IsAlive());
    EXPECT_FALSE(sprite->texture()->pixels().empty());

    std::weak_ptr<SpriteAsset> watch = sprite;
    std::weak_ptr<Texture> texture = sprite->texture();
    sprite.reset();
    // One call clears both: dropping the sprite removes the last hold on its texture, so the pass
    // must look again after each release and not just once.
    EXPECT_EQ(store->UnloadUnusedAssets(), 2u);  // the sprite, then the texture it let go
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(texture.expired());
}

// Unloading with true destroys the objects whoever holds them. The shared pointers still keep the
// C++ objects in memory, so they can be asked about their state, but their contents are gone and a
// Ref reports the object as gone.
TEST_F(AssetBundleTest, UnloadWithObjectsDestroysEvenHeldAssets) {
    std::string error;
    auto bundle = store->LoadBundle(Sample(), error);
    ASSERT_TRUE(bundle);
    auto texture = Load<Texture>(*bundle, "Main");
    Ref<Texture> handle(texture.get());
    auto clip = Load<AudioClip>(*bundle, "hit");
    bundle->Unload(true);
    EXPECT_FALSE(texture->IsAlive());
    EXPECT_TRUE(handle.IsGone());
    EXPECT_TRUE(texture->pixels().empty());  // its memory is given back at once
    EXPECT_TRUE(clip->data().empty());
    // Destroyed assets are not handed to the released cache, unlike after Unload(false).
    EXPECT_EQ(store->ReleasedAssetCount(), 0u);
}

TEST_F(AssetBundleTest, BundleDecodedInMemoryLoadsWithoutAFile) {
    core::BundleWriter w;
    w.Add(Entry("Text/a.txt", EAssetType::Text), Text("from memory"));
    std::string error;
    // With no file to take a name from, the bundle is called what the caller says.
    auto bundle = store->LoadBundleFromMemory("fetched", w.Finish(), error);
    ASSERT_TRUE(bundle) << error;
    EXPECT_EQ(bundle->name(), "fetched");
    EXPECT_EQ(Load<TextAsset>(*bundle, "a")->text(), "from memory");
}

TEST(ImageCodec, PngRoundTripsAndBadPicturesSayWhy) {
    auto img = Picture();
    auto png = ImageCodec::EncodePng(img);
    EXPECT_EQ(ImageCodec::Sniff(png), ImageCodec::EKind::Png);
    auto back = ImageCodec::Decode(png);
    EXPECT_EQ(back.width, 4u);
    EXPECT_EQ(back.rgba, img.rgba);
    auto topFirst = ImageCodec::Decode(png, /*bottomUp=*/false);
    // Byte 1 is the green of the first pixel: 120 for the top row, where the default bottom-up
    // order would give 0.
    EXPECT_EQ(topFirst.rgba[1], 120);  // the file's first row is the picture's top row
    EXPECT_THROW(ImageCodec::Decode(png, true, 3), std::runtime_error);  // wider than allowed
    Bytes junk = {1, 2, 3};
    EXPECT_THROW(ImageCodec::Decode(junk), std::runtime_error);
    auto jpeg = Jpeg(img);
    EXPECT_EQ(ImageCodec::Sniff(jpeg), ImageCodec::EKind::Jpeg);
    jpeg.resize(jpeg.size() / 3);
    try {
        // A cut picture must be an error, not a partly filled image. The failure line below runs
        // only if nothing is thrown.
        ImageCodec::DecodeJpeg(jpeg);
        ADD_FAILURE() << "a cut JPEG decoded";
    } catch (const std::runtime_error& e) {
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(std::string(e.what()).rfind("JPEG: ", 0), 0u) << e.what();
    }
}

TEST_F(AssetBundleTest, BundleRequestsTakeFileAddressesAndRefuseUnknownSchemes) {
    core::BundleWriter w;
    w.Add(Entry("Text/hello.txt", EAssetType::Text), Text("hello"));
    const auto path = Write("plain.abpak", w);
    // The path is absolute, so the address has three slashes after "file:". The plain path on the
    // next line must reach the same bundle.
    auto byUrl = store->RequestBundle("file://" + path.string());
    auto byPath = store->RequestBundle(path.string());
    // An unknown scheme still gives a request object. The refusal arrives as a done request
    // without a bundle, and the error quotes the address.
    auto refused = store->RequestBundle("ftp://example.org/plain.abpak");
    Steps(2);
    ASSERT_TRUE(byUrl->IsDone() && byPath->IsDone() && refused->IsDone());
    ASSERT_TRUE(byUrl->assetBundle());
    EXPECT_EQ(byUrl->assetBundle()->name(), "plain");
    EXPECT_TRUE(byPath->assetBundle());
    EXPECT_EQ(refused->assetBundle(), nullptr);
    EXPECT_NE(refused->error().find("ftp://example.org/plain.abpak"), std::string::npos) << refused->error();
}

TEST_F(AssetBundleTest, AChunkStreamDecodesWholeOrNotAtAll) {
    Bytes raw(100000);
    // The pattern repeats every 251 bytes, and 4096 is 16 * 251 + 80, so blocks of that size start
    // at different points of it and a swapped or repeated block would show.
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i * 7 % 251);
    Bytes stream;
    // The callback appends to stream by reference, so stream is declared first and outlives the
    // writer.
    core::ChunkStreamWriter writer(
        [&](const std::uint8_t* d, std::size_t n) { stream.insert(stream.end(), d, d + n); }, 4096);
    writer.Write(raw);
    writer.Flush();
    EXPECT_EQ(AssetStore::DecodeChunkStream(stream), raw);
    // No input is a valid stream of nothing, not an error.
    EXPECT_TRUE(AssetStore::DecodeChunkStream({}).empty());
    // Half a stream must throw; returning the part that did decode would pass for a whole result.
    Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2));
    EXPECT_THROW(AssetStore::DecodeChunkStream(cut), core::FormatError);
    Bytes noise(64, 0xFF);
    EXPECT_THROW(AssetStore::DecodeChunkStream(noise), core::FormatError);
}

}  // namespace
}  // namespace rf::engine
