/*
 * Checks the bundle format from both ends: BundleWriter packs entries with their bytes, and
 * BundleTable reads the table back and refuses one that contradicts its file. AtlasTable and
 * PixelStore, which handle atlas and raw texture data, are tested alongside. SampleBundle supplies
 * one fixed bundle, and the damage tests change copies of it at positions that LocateFirst works
 * out from its dependencies and first path, so those two functions must change together. Refusals
 * are compared by a part of the FormatError text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/assets/AtlasTable.h"
#include "core/assets/BundleTable.h"
#include "core/assets/BundleWriter.h"
#include "core/assets/PixelStore.h"
#include "core/formats/FormatError.h"

namespace rf::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Sets only path and type; the fields for single kinds of asset keep their defaults, which is why
// the sprite pivot later reads back as 0.5.
BundleEntry Entry(std::string path, EAssetType type) {
    BundleEntry e;
    e.path = std::move(path);
    e.type = type;
    return e;
}

BundleEntry Texture(std::string path, std::uint32_t w, std::uint32_t h, EPixelStore store) {
    auto e = Entry(std::move(path), EAssetType::Texture);
    e.texture = {w, h, store};
    return e;
}

// The sprite names its texture by path, and that texture has to be in the same bundle when the
// writer finishes. The border is 4 on all sides, so small rects can fail the border check.
BundleEntry Sprite(std::string path, std::string texture, float x, float y, float w, float h) {
    auto e = Entry(std::move(path), EAssetType::Sprite);
    e.sprite.texture = std::move(texture);
    e.sprite.rect[0] = x;
    e.sprite.rect[1] = y;
    e.sprite.rect[2] = w;
    e.sprite.rect[3] = h;
    e.sprite.border[0] = e.sprite.border[1] = e.sprite.border[2] = e.sprite.border[3] = 4;
    return e;
}

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A small bundle of every kind of asset.
Bytes SampleBundle() {
    // The prefab has to stay the first asset and the two dependencies have to keep their order,
    // because LocateFirst counts bytes up to it.
    BundleWriter w;
    w.AddDependency("common");
    w.AddDependency("fonts");
    w.Add(Entry("UI/Panels/Panel_Main.prefab", EAssetType::Prefab),
          Text(R"({"name":"Panel_Main","objects":[]})"));
    // One repeated value fills all 8192 bytes, so looking at the first and the last byte shows
    // that offset and size are right.
    w.Add(Texture("UI/Atlas/Main.png", 64, 32, EPixelStore::RGBA32), Bytes(64 * 32 * 4, 0x7F));
    w.Add(Sprite("UI/Atlas/Main/btn_ok.sprite", "UI/Atlas/Main.png", 0, 0, 64, 32), {});
    w.Add(Entry("Data/config.bytes", EAssetType::Bytes), Text("\x01\x02\x03"));
    w.Add(Entry("Text/hello.txt", EAssetType::Text), Text("hello"));
    auto audio = Entry("Sound/hit.wav", EAssetType::Audio);
    // One channel of 16 bits with 100 samples takes 200 bytes, and a 44-byte WAV header makes 244.
    // The body is all zeros, so these fields are stored as given and not read from the data.
    audio.audio = {1, 22050, 16, 100};
    w.Add(audio, Bytes(244, 0));
    AtlasTable atlas;
    atlas.atlasNames = {"Main"};
    atlas.spritePaths = {"UI/Atlas/Main/btn_ok.sprite"};
    w.Add(Entry("UI/Atlas.asset", EAssetType::Atlas), atlas.Serialize());
    w.Add(Entry("Effects/Particle_00007.prefab", EAssetType::Particle), Text(R"({"objects":[]})"));
    return w.Finish();
}

// An empty result means the file was accepted. Exceptions of other types are not caught and fail
// the test.
std::string ErrorOf(const Bytes& file) {
    try {
        BundleTable::Parse(file);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

std::uint64_t Le64(const Bytes& b, std::size_t at) {
    std::uint64_t v = 0;
    // The lowest byte is stored first, so the loop starts at the highest, at + 7, and shifts each
    // byte up as the next comes in.
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}
void SetLe64(Bytes& b, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Where the first asset's type byte, offset and size lie in SampleBundle().
struct FirstAsset {
    std::size_t type, offset, size;
};
FirstAsset LocateFirst() {
    // A name is stored as a two-byte length and its characters: 2 + 6 for "common", 2 + 5 for
    // "fonts".
    std::size_t at = BundleTable::HEADER_SIZE + (2 + 6) + (2 + 5);  // the two dependencies
    at += 2 + std::strlen("UI/Panels/Panel_Main.prefab");
    // After the 2 + 27 bytes of the path come one byte of type, eight of offset and eight of size,
    // so the type lies 44 bytes behind the header.
    return {at, at + 1, at + 9};
}

TEST(BundleArchive, WrittenTableReadsBackWithEveryAssetInPlace) {
    Bytes file = SampleBundle();
    BundleTable t = BundleTable::Parse(file);
    EXPECT_EQ(t.dependencies, (std::vector<std::string>{"common", "fonts"}));
    ASSERT_EQ(t.assets.size(), 8u);

    const BundleEntry* prefab = t.Find("Panel_Main");  // by key
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(prefab->path, "UI/Panels/Panel_Main.prefab");
    EXPECT_EQ(prefab->type, EAssetType::Prefab);
    // Offsets count from the start of the file, not from the start of the data, so they index the
    // file directly.
    std::string body(file.begin() + prefab->offset, file.begin() + prefab->offset + prefab->size);
    EXPECT_EQ(body, R"({"name":"Panel_Main","objects":[]})");

    const BundleEntry* tex = t.Find("UI/Atlas/Main.png");  // by path
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->texture.width, 64u);
    EXPECT_EQ(tex->texture.store, EPixelStore::RGBA32);
    EXPECT_EQ(tex->size, 64u * 32 * 4);
    // Texture data starts on an aligned offset, so padding may lie between two assets; data must
    // be found by its offset, not by adding up sizes.
    EXPECT_EQ(tex->offset % BundleWriter::DATA_ALIGN, 0u);
    EXPECT_EQ(file[tex->offset], 0x7F);
    EXPECT_EQ(file[tex->offset + tex->size - 1], 0x7F);

    const BundleEntry* sprite = t.Find("btn_ok");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->sprite.texture, "UI/Atlas/Main.png");
    EXPECT_FLOAT_EQ(sprite->sprite.rect[2], 64);
    EXPECT_FLOAT_EQ(sprite->sprite.pivot[0], 0.5f);
    EXPECT_FLOAT_EQ(sprite->sprite.border[3], 4);

    const BundleEntry* audio = t.Find("hit");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->audio.frequency, 22050u);
    EXPECT_EQ(audio->audio.samples, 100u);

    const BundleEntry* atlas = t.Find("Atlas");
    ASSERT_NE(atlas, nullptr);
    // The atlas is a table within the bundle, and its parser has to be given exactly its own
    // bytes, since it refuses extra ones.
    auto table = AtlasTable::Parse(std::span<const std::uint8_t>(file).subspan(atlas->offset, atlas->size));
    EXPECT_EQ(table.atlasNames, std::vector<std::string>{"Main"});

    EXPECT_EQ(t.Find("Particle_00007")->type, EAssetType::Particle);
    EXPECT_EQ(t.Find("missing"), nullptr);
    EXPECT_EQ(t.Find(""), nullptr);  // a key that no path gives
}

// "x" is the key of the first two entries and the path of the third, and the path is preferred
// even though it was added last. In the second bundle no path matches, so the first entry with
// that key is returned.
TEST(BundleArchive, PathWinsOverKeyAndFirstKeyWins) {
    BundleWriter w;
    w.Add(Entry("a/x.png", EAssetType::Bytes), Text("first"));
    w.Add(Entry("b/x.asset", EAssetType::Bytes), Text("second"));
    w.Add(Entry("x", EAssetType::Bytes), Text("by path"));  // its own key is empty
    Bytes file = w.Finish();
    BundleTable t = BundleTable::Parse(file);
    EXPECT_EQ(t.Find("x")->path, "x");
    EXPECT_EQ(t.Find("b/x.asset")->path, "b/x.asset");
    BundleWriter w2;
    w2.Add(Entry("a/x.png", EAssetType::Bytes), Text("first"));
    w2.Add(Entry("b/x.asset", EAssetType::Bytes), Text("second"));
    Bytes file2 = w2.Finish();
    EXPECT_EQ(BundleTable::Parse(file2).Find("x")->path, "a/x.png");
}

TEST(BundleArchive, EmptyBundleAndStreamedHeaderSteps) {
    BundleWriter w;
    Bytes file = w.Finish();
    // Without assets and dependencies there is no table, padding or data behind the header.
    EXPECT_EQ(file.size(), BundleTable::HEADER_SIZE);
    EXPECT_TRUE(BundleTable::Parse(file).assets.empty());

    // A loader reads the header, then exactly the table it announces.
    Bytes sample = SampleBundle();
    BundleHeader h =
        BundleTable::ReadHeader(std::span<const std::uint8_t>(sample).first(BundleTable::HEADER_SIZE));
    EXPECT_EQ(h.assetCount, 8u);
    EXPECT_EQ(h.dependencyCount, 2u);
    auto table = std::span<const std::uint8_t>(sample).subspan(BundleTable::HEADER_SIZE, h.tableSize);
    // This overload needs the header, the table and the total size only. Offsets are checked
    // against that size, so a loader can validate the table before it has read any data.
    EXPECT_EQ(BundleTable::Parse(h, table, sample.size()).assets.size(), 8u);
}

TEST(BundleArchive, RefusesALyingTable) {
    const Bytes good = SampleBundle();
    const FirstAsset first = LocateFirst();
    // Guards the computed positions: if the layout moves, the test stops here instead of damaging
    // unrelated bytes.
    ASSERT_EQ(good[first.type], static_cast<std::uint8_t>(EAssetType::Prefab));
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* text;
    };
    // Two rows need arithmetic. For "size wraps" the size is the largest 64-bit number, so offset
    // plus size comes out as offset - 1, which looks as if it were inside the file; the check has
    // to withstand that overflow. Byte 16 is the low byte of the asset count, 8 in the sample: 200
    // asks for more entries than the table can hold, while 7 leaves the last entry over as stray
    // bytes.
    const Case cases[] = {
        {"short", [](Bytes& b) { b.resize(10); }, "shorter than a header"},
        {"magic", [](Bytes& b) { b[0] = 'X'; }, "not a bundle file"},
        {"version", [](Bytes& b) { b[4] = 9; }, "format version 9 is not supported"},
        {"table cut", [](Bytes& b) { b.resize(BundleTable::HEADER_SIZE + 20); },
         "runs past the end of the file"},
        {"unknown type", [&](Bytes& b) { b[first.type] = 42; },
         "\"UI/Panels/Panel_Main.prefab\": unknown asset type 42"},
        {"offset past end", [&](Bytes& b) { SetLe64(b, first.offset, b.size() + 1); },
         "lies outside the data"},
        {"size past end", [&](Bytes& b) { SetLe64(b, first.size, Le64(b, first.size) + b.size()); },
         "lies outside"},
        {"size wraps", [&](Bytes& b) { SetLe64(b, first.size, ~std::uint64_t{0}); }, "lies outside"},
        {"offset in header", [&](Bytes& b) { SetLe64(b, first.offset, 3); }, "lies outside"},
        {"data cut", [](Bytes& b) { b.resize(b.size() - 1); }, "lies outside"},
        {"asset count", [](Bytes& b) { b[16] = 200; }, "too small for its counts"},
        {"fewer assets", [](Bytes& b) { b[16] = 7; }, "stray bytes at the end of the table"},
        {"dependency name", [](Bytes& b) { b[BundleTable::HEADER_SIZE + 2] = '/'; },
         "dependency name refused"},
    };
    // The undamaged file must pass first, or the failures below would prove nothing about the
    // damage.
    EXPECT_EQ(ErrorOf(good), "");
    for (const auto& c : cases) {
        // A fresh copy for each row keeps one damage from hiding the next.
        Bytes b = good;
        c.damage(b);
        std::string error = ErrorOf(b);
        EXPECT_NE(error.find(c.text), std::string::npos) << c.what << ": " << error;
    }
}

TEST(BundleArchive, RawTexturesAndSpritesMustAgreeWithTheirTable) {
    // Only Finish stands inside the try block. These checks compare entries with their data and
    // with each other, so they come when everything has been added; an error from Add would escape
    // and fail the test.
    auto finishWith = [](std::vector<std::pair<BundleEntry, Bytes>> assets) {
        BundleWriter w;
        for (auto& [e, d] : assets) w.Add(e, d);
        try {
            w.Finish();
        } catch (const FormatError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    auto tex = Texture("t.png", 8, 8, EPixelStore::RGB565);
    // RGB565 takes two bytes per pixel: 8 * 8 * 2 = 128. One byte less is refused below.
    EXPECT_EQ(finishWith({{tex, Bytes(128)}}), "");
    EXPECT_NE(
        finishWith({{tex, Bytes(127)}}).find("RGB565 texture of 8x8 needs 128 bytes, the table says 127"),
        std::string::npos);
    EXPECT_NE(finishWith({{Texture("t.png", 0, 8, EPixelStore::RGBA32), {}}}).find("is empty or above"),
              std::string::npos);
    // The size of an encoded image does not follow from width and height, so the writer can only
    // demand that there are bytes at all.
    EXPECT_NE(
        finishWith({{Texture("t.png", 8, 8, EPixelStore::Png), {}}}).find("encoded texture has no bytes"),
        std::string::npos);
    // ETC stores blocks of 4x4 pixels in 8 bytes. 10x6 is rounded up to 3 by 2 blocks, which makes
    // 48 bytes.
    EXPECT_EQ(finishWith({{Texture("e.ktx", 10, 6, EPixelStore::ETC_RGB4), Bytes(3 * 2 * 8)}}), "");

    // The sprite points to "u.png", which was never added; a missing texture gets the same refusal
    // as an entry of another kind.
    EXPECT_NE(finishWith({{tex, Bytes(128)}, {Sprite("s.sprite", "u.png", 0, 0, 8, 8), {}}})
                  .find("is not a texture"),
              std::string::npos);
    // The rect starts at x = 4 and is 8 wide, so it would end at 12 in a texture 8 pixels wide.
    EXPECT_NE(
        finishWith({{tex, Bytes(128)}, {Sprite("s.sprite", "t.png", 4, 0, 8, 8), {}}}).find("leaves its 8x8"),
        std::string::npos);
    auto wideBorder = Sprite("s.sprite", "t.png", 0, 0, 6, 6);
    // Opposite borders now add up to 8 or 9, more than the 6 pixels of the rect.
    wideBorder.sprite.border[0] = 5;
    EXPECT_NE(finishWith({{tex, Bytes(128)}, {wideBorder, {}}}).find("border is wider"), std::string::npos);
}

TEST(BundleArchive, WriterRefusesRepeatsAndUnsafeDependencies) {
    BundleWriter w;
    w.Add(Entry("a.txt", EAssetType::Text), {});
    // A repeated path is refused as soon as it is added, not at Finish.
    EXPECT_THROW(w.Add(Entry("a.txt", EAssetType::Text), {}), FormatError);
    w.AddDependency("common");
    EXPECT_THROW(w.AddDependency("common"), FormatError);
    // A dependency is a bare bundle name: an empty one, or one with a path separator, is refused.
    for (const char* bad : {"", "../up", "a/b", "/abs"})
        EXPECT_THROW(w.AddDependency(bad), FormatError) << bad;
    // FileSize gives the final length in advance, and the refused calls above must have left
    // nothing behind that would change it.
    EXPECT_EQ(w.FileSize(), w.Finish().size());
}

// The two lists run in parallel, with entry i of one belonging to entry i of the other, so "Main"
// may occur twice.
TEST(AtlasTable, RoundTripsAndRefusesDamage) {
    AtlasTable t;
    t.atlasNames = {"Main", "Main", "Shop"};
    t.spritePaths = {"a.sprite", "b.sprite", "c.sprite"};
    Bytes b = t.Serialize();
    auto back = AtlasTable::Parse(b);
    EXPECT_EQ(back.atlasNames, t.atlasNames);
    EXPECT_EQ(back.spritePaths, t.spritePaths);

    // Parsing has to use up exactly the bytes it is given: one too few and one too many are both
    // errors.
    Bytes cut(b.begin(), b.end() - 1);
    EXPECT_THROW(AtlasTable::Parse(cut), FormatError);
    Bytes extra = b;
    extra.push_back(0);
    EXPECT_THROW(AtlasTable::Parse(extra), FormatError);
    Bytes huge = b;
    huge[3] = 0x7F;
    EXPECT_THROW(AtlasTable::Parse(huge), FormatError);
    // Three names against two paths can no longer be paired, so the table refuses to be written.
    t.spritePaths.pop_back();
    EXPECT_THROW(t.Serialize(), FormatError);
}

TEST(PixelStore, ConvertsToEachRawLayoutAndBack) {
    // Two pixels: opaque orange and half-transparent blue.
    const Bytes rgba = {255, 128, 0, 255, 0, 64, 255, 128};
    // "raw" is the stored form and "back" what reading it returns; they differ from the source
    // wherever the layout drops information.
    struct Case {
        EPixelStore store;
        Bytes raw;
        Bytes back;
    };
    // RGB24 loses the alpha, which returns as 255, and Alpha8 loses the colours, which return as
    // white. In RGB565 green 128 becomes 32 of 63 and reads back as 130; orange is 0xFC00, stored
    // low byte first as 00 FC. In RGBA4444 the value 128 becomes 8 of 15 and reads back as 8 * 17
    // = 136.
    const Case cases[] = {
        {EPixelStore::RGBA32, rgba, rgba},
        {EPixelStore::RGB24, {255, 128, 0, 0, 64, 255}, {255, 128, 0, 255, 0, 64, 255, 255}},
        {EPixelStore::Alpha8, {255, 128}, {255, 255, 255, 255, 255, 255, 255, 128}},
        {EPixelStore::RGB565, {0x00, 0xFC, 0x1F, 0x02}, {255, 130, 0, 255, 0, 65, 255, 255}},
        {EPixelStore::RGBA4444, {0x0F, 0xF8, 0xF8, 0x04}, {255, 136, 0, 255, 0, 68, 255, 136}},
    };
    for (const auto& c : cases) {
        auto raw = PixelStore::FromRgba32(c.store, rgba, 2, 1);
        ASSERT_TRUE(raw) << PixelStore::Name(c.store);
        EXPECT_EQ(*raw, c.raw) << PixelStore::Name(c.store);
        EXPECT_EQ(raw->size(), PixelStore::RawSize(c.store, 2, 1));
        EXPECT_EQ(PixelStore::ToRgba32(c.store, *raw, 2, 1), c.back) << PixelStore::Name(c.store);
        EXPECT_EQ(PixelStore::FromName(PixelStore::Name(c.store)), c.store);
    }
    // There is no conversion to the block-compressed layout here; the result is empty and no
    // exception is thrown.
    EXPECT_FALSE(PixelStore::FromRgba32(EPixelStore::ETC_RGB4, rgba, 2, 1));
    EXPECT_FALSE(PixelStore::FromRgba32(EPixelStore::RGB24, rgba, 3, 1));  // wrong size
    // Names are matched with their exact case.
    EXPECT_FALSE(PixelStore::FromName("rgba32"));
}

}  // namespace
}  // namespace rf::core
