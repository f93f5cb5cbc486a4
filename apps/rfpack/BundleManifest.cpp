/*
 * Turns a TOML manifest into a filled BundleWriter, stopping with a ManifestError at the first
 * thing that is wrong. Each asset table is wrapped in a reader that hands out typed values and
 * remembers which keys were asked for. The helper for the asset's type uses it to fill a
 * BundleEntry and its data bytes. The leftover keys are then refused and the pair goes to the
 * writer. Checks that need the whole bundle, such as an atlas naming its sprites, run after the
 * last asset, since an asset may refer to one listed after it.
 */
#include "BundleManifest.h"

#include <toml++/toml.h>

#include <nlohmann/json.hpp>
#include <set>
#include <system_error>

#include "core/assets/AtlasTable.h"
#include "core/assets/PixelStore.h"
#include "core/assets/WavInfo.h"
#include "core/formats/FormatError.h"
#include "engine/AtomicFile.h"
#include "engine/assets/ImageCodec.h"

namespace rfpack {
namespace {

using rf::core::BundleEntry;
using rf::core::EAssetType;
using rf::core::EPixelStore;
using Bytes = std::vector<std::uint8_t>;

// Reads one [[asset]] table, naming the manifest, the asset and the key in every complaint.
class AssetReader {
  public:
    // Keeps references only, so the manifest path and the table must outlive the reader. `index`
    // counts from 0, while messages show it from 1.
    AssetReader(const std::filesystem::path& manifest, const toml::table& table, std::size_t index)
        : manifest_(manifest), table_(table), index_(index) {}

    // Builds texts such as `m.toml: asset #3 (UI/a.png): rect: missing`, leaving out the path
    // while it is unknown and the key when it is empty. It never returns, and the getters rely on
    // that: they use a pointer or optional right after the check that would have called it.
    [[noreturn]] void Fail(const std::string& key, const std::string& what) const {
        std::string where = manifest_.string() + ": asset #" + std::to_string(index_ + 1);
        if (!path_.empty()) where += " (" + path_ + ")";
        if (!key.empty()) where += ": " + key;
        throw ManifestError(where + ": " + what);
    }

    // An empty result can only mean that an optional key is absent, because a key that is present
    // but empty is refused. ReadTexture relies on this to choose its default store.
    std::string String(const std::string& key, bool required = true) {
        // Recorded before the lookup, so asking for a key is what makes it known to
        // RefuseUnusedKeys, whether or not the table has it.
        used_.insert(key);
        const toml::node* node = table_.get(key);
        if (!node) {
            if (required) Fail(key, "missing");
            return {};
        }
        auto value = node->value<std::string>();
        if (!node->is_string() || !value) Fail(key, "must be a string");
        if (value->empty()) Fail(key, "must not be empty");
        return *value;
    }

    // Exactly n numbers; `fallback` when the key is absent and not required.
    std::vector<float> Numbers(const std::string& key, std::size_t n, std::vector<float> fallback = {}) {
        used_.insert(key);
        const toml::node* node = table_.get(key);
        if (!node) {
            // An empty fallback is what marks the key as required: `rect` passes none and must be
            // present, `pivot` passes two numbers and may be left out.
            if (fallback.empty()) Fail(key, "missing");
            return fallback;
        }
        const toml::array* array = node->as_array();
        if (!array || array->size() != n) Fail(key, "must be an array of " + std::to_string(n) + " numbers");
        std::vector<float> out;
        for (const auto& item : *array) {
            // Reading as double takes integers too, so `rect = [0, 0, 64, 32]` works without
            // decimal points. The values are then narrowed to float.
            auto v = item.value<double>();
            if (!item.is_number() || !v) Fail(key, "must be an array of " + std::to_string(n) + " numbers");
            out.push_back(static_cast<float>(*v));
        }
        return out;
    }

    // The key is always required. An empty array passes and gives an empty list, but an empty
    // string inside the array does not.
    std::vector<std::string> Strings(const std::string& key) {
        used_.insert(key);
        const toml::node* node = table_.get(key);
        if (!node) Fail(key, "missing");
        const toml::array* array = node->as_array();
        if (!array) Fail(key, "must be an array of strings");
        std::vector<std::string> out;
        for (const auto& item : *array) {
            auto v = item.value<std::string>();
            if (!item.is_string() || !v || v->empty()) Fail(key, "must be an array of non-empty strings");
            out.push_back(*v);
        }
        return out;
    }

    // Reads the whole file that the key names into memory. The name is joined to the manifest's
    // folder, not to the working directory, and an absolute name replaces that folder by the rules
    // of path's `/`.
    Bytes File(const std::string& key = "file") {
        std::string name = String(key);
        std::filesystem::path file = manifest_.parent_path() / name;
        try {
            std::string s = rf::engine::ReadFileBytes(file);
            return Bytes(s.begin(), s.end());
        } catch (const std::system_error& e) {
            Fail(key, "cannot read " + file.string() + ": " + e.code().message());
        }
    }

    // Called once the asset's path is known; complaints made before that carry only the asset's
    // number.
    void SetPath(std::string path) { path_ = std::move(path); }

    // Keys the asset's type does not take are typing mistakes, not something to ignore.
    void RefuseUnusedKeys() const {
        // Must run after the last getter call for the asset, or keys not yet asked for would be
        // refused. A sprite with a `file` key fails here, for example, because ReadSprite never
        // asks for one.
        for (const auto& [k, v] : table_) {
            std::string key(k.str());
            if (!used_.count(key)) Fail(key, "not a key of this asset type");
        }
    }

  private:
    const std::filesystem::path& manifest_;
    const toml::table& table_;
    std::size_t index_;
    std::string path_;
    std::set<std::string> used_;
};

// Fills the texture's size and store, and sets `data` to either the untouched file or its pixels
// converted to the store's format. The store is settled first, so a misspelt name is reported
// before the file is read.
void ReadTexture(AssetReader& r, BundleEntry& e, Bytes& data) {
    std::string storeName = r.String("store", false);
    if (storeName.empty()) storeName = "RGBA32";
    auto store = rf::core::PixelStore::FromName(storeName);
    if (!store) {
        r.Fail("store",
               "unknown store \"" + storeName +
                   "\" (RGB24, RGBA32, RGB565, RGBA4444, Alpha8, ETC_RGB4, ETC2_RGBA8, png or jpeg)");
    }
    Bytes file = r.File();
    using rf::engine::ImageCodec;
    auto kind = ImageCodec::Sniff(file);
    if (kind == ImageCodec::EKind::Unknown) r.Fail("file", "not a PNG or JPEG file");
    // Only the png and jpeg stores tie the file to a kind. For a raw store either kind will do,
    // since the pixels are converted anyway.
    if ((*store == EPixelStore::Png && kind != ImageCodec::EKind::Png) ||
        (*store == EPixelStore::Jpeg && kind != ImageCodec::EKind::Jpeg)) {
        r.Fail("store", "\"" + storeName + "\" keeps the file as it is, but the file is a " +
                            (kind == ImageCodec::EKind::Png ? "PNG" : "JPEG"));
    }
    rf::engine::DecodedImage image;
    try {
        // Decoded even when the file is to be kept as it is: the entry needs the width and height,
        // and a damaged image is reported here under its key.
        image = ImageCodec::Decode(file, true, rf::core::PixelStore::MAX_SIDE);
    } catch (const std::exception& ex) {
        r.Fail("file", ex.what());
    }
    e.texture = {image.width, image.height, *store};
    if (rf::core::PixelStore::IsEncoded(*store)) {
        data = std::move(file);
        return;
    }
    // An empty result means that the store's name is known but these pixels cannot be converted to
    // it, so the complaint is about `store` and not the file.
    auto raw = rf::core::PixelStore::FromRgba32(*store, image.rgba, image.width, image.height);
    if (!raw) r.Fail("store", "no encoder for " + storeName + " here; use another store");
    data = std::move(*raw);
}

// A sprite carries no data of its own, only the name of its texture and its geometry. Without the
// optional keys the pivot is 0.5, 0.5 and the border is all zeros.
void ReadSprite(AssetReader& r, BundleEntry& e) {
    e.sprite.texture = r.String("texture");
    auto rect = r.Numbers("rect", 4);
    auto pivot = r.Numbers("pivot", 2, {0.5f, 0.5f});
    auto border = r.Numbers("border", 4, {0, 0, 0, 0});
    // The copies have no bounds of their own. They rely on Numbers having returned exactly 4, 2
    // and 4 values.
    std::copy(rect.begin(), rect.end(), e.sprite.rect);
    std::copy(pivot.begin(), pivot.end(), e.sprite.pivot);
    std::copy(border.begin(), border.end(), e.sprite.border);
}

void ReadScene(AssetReader& r, const Bytes& data) {
    // The scene loader checks the fields; a file that is not even the scene format's shape is caught
    // here, where the manifest can be named.
    auto json = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    // The last argument of parse turns exceptions off, so bad JSON arrives as a discarded value
    // and not as a throw.
    if (json.is_discarded()) r.Fail("file", "not JSON");
    // The order matters: `["objects"]` throws on a value that is not an object and would insert a
    // null for a missing key, so both cases are ruled out first.
    if (!json.is_object() || !json.contains("objects") || !json["objects"].is_array())
        r.Fail("file", "not a scene file (an object with an \"objects\" array)");
}

}  // namespace

// Writes nothing to disk; the caller gets a writer that has passed its checks and still has to be
// finished.
rf::core::BundleWriter BundleManifest::Load(const std::filesystem::path& manifest) {
    toml::table root;
    try {
        root = toml::parse_file(manifest.string());
    } catch (const toml::parse_error& e) {
        const auto& where = e.source().begin;
        throw ManifestError(manifest.string() + ":" + std::to_string(where.line) + ":" +
                            std::to_string(where.column) + ": " + std::string(e.description()));
    }
    // Throws every time, though its type does not say so. The code after each call counts on it,
    // for instance when `array` is dereferenced after the null check.
    auto fail = [&](const std::string& key, const std::string& what) {
        throw ManifestError(manifest.string() + ": " + key + ": " + what);
    };
    rf::core::BundleWriter writer;
    // Runs before any asset is read, so a misspelt `[[assets]]` is an error and not a bundle that
    // silently comes out empty.
    for (const auto& [k, v] : root) {
        std::string key(k.str());
        if (key != "dependencies" && key != "asset") fail(key, "not a manifest key (dependencies, asset)");
    }
    if (const toml::node* deps = root.get("dependencies")) {
        const toml::array* array = deps->as_array();
        if (!array) fail("dependencies", "must be an array of bundle names");
        for (const auto& item : *array) {
            auto name = item.value<std::string>();
            if (!item.is_string() || !name) fail("dependencies", "must be an array of bundle names");
            try {
                writer.AddDependency(*name);
            } catch (const rf::core::FormatError& e) {
                // Cuts the 8 characters of "bundle: " off the writer's message, as the manifest's
                // name and key take their place. The message must be at least that long, because
                // substr throws std::out_of_range past the end; the same holds for the other two
                // cuts below.
                fail("dependencies", std::string(e.what()).substr(std::string("bundle: ").size()));
            }
        }
    }
    // A manifest without assets is allowed: `assets` stays null and the loop is skipped.
    const toml::node* assetsNode = root.get("asset");
    const toml::array* assets = assetsNode ? assetsNode->as_array() : nullptr;
    if (assetsNode && (!assets || !assets->is_array_of_tables())) fail("asset", "must be [[asset]] tables");
    std::size_t index = 0;
    // Atlas positions with their sprite paths, kept until every asset has been added, because an
    // atlas may stand before its sprites in the manifest.
    std::vector<std::pair<std::size_t, std::vector<std::string>>> atlasSprites;
    if (assets) {
        for (const auto& node : *assets) {
            AssetReader r(manifest, *node.as_table(), index);
            BundleEntry e;
            // The path is read before everything else so that later complaints about this asset
            // can name it.
            e.path = r.String("path");
            r.SetPath(e.path);
            std::string typeName = r.String("type");
            auto type = rf::core::BundleTable::TypeFromName(typeName);
            if (!type) {
                r.Fail("type", "unknown type \"" + typeName +
                                   "\" (texture, sprite, text, bytes, audio, prefab, atlas, particle)");
            }
            e.type = *type;
            Bytes data;
            switch (e.type) {
                case EAssetType::Texture:
                    ReadTexture(r, e, data);
                    break;
                case EAssetType::Sprite:
                    ReadSprite(r, e);
                    break;
                case EAssetType::Audio: {
                    data = r.File();
                    try {
                        auto wav = rf::core::WavInfo::Parse(data);
                        // The entry gets the facts parsed from the WAV file, while `data` keeps
                        // the file whole.
                        e.audio = {wav.channels, wav.frequency, wav.bitsPerSample, wav.samples};
                    } catch (const rf::core::FormatError& ex) {
                        r.Fail("file", ex.what());
                    }
                    break;
                }
                case EAssetType::Prefab:
                case EAssetType::Particle:
                    data = r.File();
                    ReadScene(r, data);
                    break;
                case EAssetType::Atlas: {
                    rf::core::AtlasTable atlas;
                    atlas.atlasNames = r.Strings("atlasNames");
                    atlas.spritePaths = r.Strings("sprites");
                    // The two lists are matched by position, so a difference in length would leave
                    // a name without a sprite or a sprite without a name.
                    if (atlas.atlasNames.size() != atlas.spritePaths.size()) {
                        r.Fail("sprites", std::to_string(atlas.spritePaths.size()) + " sprites for " +
                                              std::to_string(atlas.atlasNames.size()) + " atlas names");
                    }
                    // Serialize has to come before the move on the next line, which empties
                    // `spritePaths`.
                    data = atlas.Serialize();
                    atlasSprites.emplace_back(index, std::move(atlas.spritePaths));
                    break;
                }
                default:  // text and bytes are kept as they are
                    data = r.File();
                    break;
            }
            r.RefuseUnusedKeys();
            try {
                writer.Add(std::move(e), std::move(data));
            } catch (const rf::core::FormatError& ex) {
                r.Fail("path", std::string(ex.what()).substr(std::string("bundle: ").size()));
            }
            // Goes up once for each entry added, so it is also the asset's position in the
            // writer's table; the atlas check at the end looks the asset up by it.
            ++index;
        }
    }
    // The sprites' textures and rectangles are checked by the writer's own read-back; its message
    // names the asset.
    try {
        writer.Check();
    } catch (const rf::core::FormatError& e) {
        throw ManifestError(manifest.string() + ": " +
                            std::string(e.what()).substr(std::string("bundle: ").size()));
    }
    // An atlas table hands out sprites of its own bundle.
    for (const auto& [at, sprites] : atlasSprites) {
        for (const auto& path : sprites) {
            const BundleEntry* sprite = writer.Table().FindByPath(path);
            if (!sprite || sprite->type != EAssetType::Sprite) {
                throw ManifestError(manifest.string() + ": asset #" + std::to_string(at + 1) + " (" +
                                    writer.Table().assets[at].path + "): sprites: \"" + path +
                                    "\" is not a sprite of this bundle");
            }
        }
    }
    return writer;
}

}  // namespace rfpack
