/*
 * Turns the entries of a bundle's table into asset objects on demand and caches them by table
 * index. The direct loads go through Materialize, which returns the cached object or has Make read
 * and decode the bytes. Make calls Materialize again for a sprite's texture and an atlas's
 * sprites, so assets that share a part share one object. Failures travel as exceptions up to
 * LoadAsset and LoadAllAssets, which turn them into error text. The async loads only queue a
 * request in the store, and Unload empties the cache and closes the source for good.
 */
#include "engine/assets/AssetBundle.h"

#include <stdexcept>

#include "core/assets/AtlasTable.h"
#include "core/assets/WavInfo.h"
#include "core/formats/ResourceNames.h"
#include "engine/assets/AssetBundleRequest.h"
#include "engine/assets/AtlasAsset.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/BundleSource.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/PrefabAsset.h"
#include "engine/assets/SpriteAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/graphics/Texture.h"

namespace rf::engine {
namespace {

// Being noreturn, it can stand where Make would otherwise need a return value.
[[noreturn]] void Fail(const core::BundleEntry& e, const std::string& what) {
    throw std::runtime_error("asset " + core::ResourceNames::Printable(e.path) + ": " + what);
}

}  // namespace

// The vectors are sized from the member table_, because the parameter has been moved from by then.
// This relies on table_ being declared before loaded_ and loading_.
AssetBundle::AssetBundle(std::string name, std::unique_ptr<BundleSource> source, core::BundleTable table,
                         std::uint64_t tableBytes, std::shared_ptr<AssetStore::Shared> store)
    : name_(std::move(name)),
      source_(std::move(source)),
      table_(std::move(table)),
      tableBytes_(tableBytes),
      store_(std::move(store)),
      loaded_(table_.assets.size()),
      loading_(table_.assets.size(), false) {}

AssetBundle::~AssetBundle() {
    // Dropped without an unload: its assets live on like those of Unload(false).
    if (!unloaded_) Unload(false);
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    names.reserve(table_.assets.size());
    for (const auto& e : table_.assets) names.push_back(e.path);
    return names;
}

// Unload empties every slot, so the count is 0 afterwards.
std::size_t AssetBundle::LoadedAssetCount() const {
    std::size_t n = 0;
    for (const auto& a : loaded_) n += a != nullptr;
    return n;
}

std::vector<std::uint8_t> AssetBundle::ReadBytes(const core::BundleEntry& entry,
                                                 std::uint64_t& bytesRead) const {
    // This is what makes loads fail after Unload: the cache is empty by then, so a new load ends
    // up here, a sprite's by way of its texture.
    if (unloaded_ || !source_) Fail(entry, "its bundle was unloaded");
    std::vector<std::uint8_t> bytes(entry.size);
    try {
        source_->ReadAt(entry.offset, bytes.data(), bytes.size());
    } catch (const std::exception& e) {
        // Thrown again so that the message names the asset.
        Fail(entry, e.what());
    }
    // Counted only after the read succeeded, so a failed read adds nothing.
    bytesRead += entry.size;
    return bytes;
}

std::shared_ptr<Asset> AssetBundle::Materialize(std::size_t index, std::uint64_t& bytesRead) {
    if (loaded_[index]) return loaded_[index];
    const core::BundleEntry& entry = table_.assets[index];
    // The flag is still set only when making this entry led back to it, which would otherwise
    // recurse without end.
    if (loading_[index]) Fail(entry, "refers to itself");
    loading_[index] = true;
    std::shared_ptr<Asset> asset;
    try {
        asset = Make(entry, bytesRead);
    } catch (...) {
        // Cleared on failure too, or the next try would wrongly report a self-reference. The slot
        // stays null, so that try starts afresh.
        loading_[index] = false;
        throw;
    }
    loading_[index] = false;
    loaded_[index] = asset;
    // Counts assets made, not requests. The first load of a sprite whose texture is not cached
    // adds 2, and a repeat adds 0.
    ++store_->counters.assetLoads;
    return asset;
}

std::shared_ptr<Asset> AssetBundle::Make(const core::BundleEntry& e, std::uint64_t& bytesRead) {
    using core::EAssetType;
    switch (e.type) {
        case EAssetType::Texture: {
            auto bytes = ReadBytes(e, bytesRead);
            // A store that is not encoded already holds the pixels as they are, so the bytes move
            // into the texture without decoding.
            if (!core::PixelStore::IsEncoded(e.texture.store)) {
                auto texture = Texture::FromStore(e.path, e.texture.width, e.texture.height, e.texture.store,
                                                  std::move(bytes));
                if (!texture)
                    Fail(e, "pixels do not fill a " + std::string(core::PixelStore::Name(e.texture.store)) +
                                " picture of its size");
                return texture;
            }
            DecodedImage image;
            try {
                // The table's size bounds what a lying header could make the decoder allocate.
                std::uint32_t side = std::max(e.texture.width, e.texture.height);
                image = e.texture.store == core::EPixelStore::Png ? ImageCodec::DecodePng(bytes, true, side)
                                                                  : ImageCodec::DecodeJpeg(bytes, true, side);
            } catch (const std::exception& ex) {
                Fail(e, ex.what());
            }
            // The limit above is a single number for both sides: an entry of 512x256 passes 512,
            // which a 512x512 picture also meets. Only this test pins both dimensions to the
            // table.
            if (image.width != e.texture.width || image.height != e.texture.height) {
                Fail(e, "picture is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                            ", the table says " + std::to_string(e.texture.width) + "x" +
                            std::to_string(e.texture.height));
            }
            auto texture = Texture::FromStore(e.path, image.width, image.height, core::EPixelStore::RGBA32,
                                              std::move(image.rgba));
            if (!texture) Fail(e, "decoded picture does not fill its size");
            return texture;
        }
        case EAssetType::Sprite: {
            const core::BundleEntry* tex = table_.FindByPath(e.sprite.texture);  // the table checked it
            // IndexOf subtracts pointers, so tex must point into table_.assets. The cast is not
            // checked at run time and relies on the entry being a texture.
            auto texture = std::static_pointer_cast<Texture>(Materialize(IndexOf(tex), bytesRead));
            const auto& s = e.sprite;
            return std::make_shared<SpriteAsset>(
                e.path, std::move(texture), Rect(s.rect[0], s.rect[1], s.rect[2], s.rect[3]),
                Vector2(s.pivot[0], s.pivot[1]),
                SpriteBorder{s.border[0], s.border[1], s.border[2], s.border[3]});
        }
        case EAssetType::Text:
        case EAssetType::Bytes:
            // Text and raw bytes share one class; the type passed along tells them apart.
            return std::make_shared<TextAsset>(e.path, e.type, ReadBytes(e, bytesRead));
        case EAssetType::Audio: {
            auto bytes = ReadBytes(e, bytesRead);
            core::WavInfo wav;
            try {
                wav = core::WavInfo::Parse(bytes);
            } catch (const std::exception& ex) {
                Fail(e, ex.what());
            }
            // Copies the sample data alone and leaves the WAV header behind: an offset of 44 and a
            // size of 1000 take bytes 44 to 1043.
            std::vector<std::uint8_t> samples(
                bytes.begin() + static_cast<std::ptrdiff_t>(wav.dataOffset),
                bytes.begin() + static_cast<std::ptrdiff_t>(wav.dataOffset + wav.dataSize));
            return std::make_shared<AudioClip>(e.path, wav.channels, wav.frequency, wav.bitsPerSample,
                                               wav.samples, std::move(samples));
        }
        case EAssetType::Prefab:
        case EAssetType::Particle: {
            auto bytes = ReadBytes(e, bytesRead);
            // With the last argument false, bad JSON yields a discarded value instead of an
            // exception. The order of the tests matters: indexing a value that is not an object
            // can throw, and indexing a missing key would insert it.
            auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
            if (json.is_discarded() || !json.is_object() || !json.contains("objects") ||
                !json["objects"].is_array())
                Fail(e, "not a scene file");
            return std::make_shared<PrefabAsset>(e.path, e.type, std::move(json));
        }
        case EAssetType::Atlas: {
            auto bytes = ReadBytes(e, bytesRead);
            core::AtlasTable atlas;
            try {
                atlas = core::AtlasTable::Parse(bytes);
            } catch (const std::exception& ex) {
                Fail(e, ex.what());
            }
            std::vector<std::shared_ptr<SpriteAsset>> sprites;
            sprites.reserve(atlas.spritePaths.size());
            for (const auto& path : atlas.spritePaths) {
                const core::BundleEntry* sprite = table_.FindByPath(path);
                // These paths come from the atlas's own bytes, so they are looked up and checked
                // here. The type test is what makes the cast below valid.
                if (!sprite || sprite->type != EAssetType::Sprite)
                    Fail(e, "atlas names " + core::ResourceNames::Printable(path) +
                                ", not a sprite of its bundle");
                // One sprite that fails makes the whole atlas fail, but the sprites made before it
                // stay cached.
                sprites.push_back(
                    std::static_pointer_cast<SpriteAsset>(Materialize(IndexOf(sprite), bytesRead)));
            }
            return std::make_shared<AtlasAsset>(e.path, std::move(atlas.atlasNames), std::move(sprites));
        }
    }
    // Reached when the type matches no case above.
    Fail(e, "unknown asset type");
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(std::string_view name, std::string& error) {
    error.clear();
    const core::BundleEntry* entry = table_.Find(name);
    // Null with an empty error means the name is unknown, which sets it apart from a load that
    // failed.
    if (!entry) return nullptr;
    std::uint64_t read = 0;
    try {
        return Materialize(IndexOf(entry), read);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

std::vector<std::shared_ptr<Asset>> AssetBundle::LoadAllAssets(std::string& error) {
    error.clear();
    std::vector<std::shared_ptr<Asset>> all;
    all.reserve(table_.assets.size());
    std::uint64_t read = 0;
    for (std::size_t i = 0; i < table_.assets.size(); ++i) {
        try {
            // Entries that fail are skipped, so the result can be shorter than the table and its
            // positions need not match table indexes.
            all.push_back(Materialize(i, read));
        } catch (const std::exception& e) {
            // The rest still load; the first failure is reported.
            if (error.empty()) error = e.what();
        }
    }
    return all;
}

// Nothing is read here; the request waits in the store's pending list. The name is copied because
// the caller's view may not last that long. The bundle itself must be owned by a shared_ptr for
// shared_from_this to work.
std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string_view name) {
    auto request = std::make_shared<AssetBundleRequest>(shared_from_this(), std::string(name));
    store_->pending.push_back(request);
    return request;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAllAssetsAsync() {
    auto request = std::make_shared<AssetBundleRequest>(shared_from_this());
    store_->pending.push_back(request);
    return request;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    // Makes a second call harmless, whichever flag it passes; the first call decides what becomes
    // of the assets.
    if (unloaded_) return;
    unloaded_ = true;
    for (auto& asset : loaded_) {
        if (!asset) continue;
        if (unloadAllLoadedObjects) {
            // Other holders keep a valid object, but it reads as destroyed and its payload is
            // released.
            asset->Destroy();
        } else {
            // Handing the reference to the store keeps the asset alive although the bundle lets go
            // of it.
            store_->released.push_back(std::move(asset));
        }
        asset.reset();
    }
    if (source_) source_->Close();
    source_.reset();
    // Comes last, once the assets and the source are dealt with; from here on handles read the
    // bundle as gone.
    MarkDestroyed();
}

}  // namespace rf::engine
