// libFuzzer target: the engine's bundle load on arbitrary bytes, from the table down to every asset
// it makes (raw textures, PNG and JPEG pictures decoded against the table's size, sprites over their
// textures, atlases, WAV clips, prefabs). A bad bundle or asset is a refusal with a message, never a
// crash; each asset is asked for on its own so one bad entry does not hide the others. Unloading with
// objects must give back every texture's pixels.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetStore.h"
#include "engine/graphics/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace rf::engine;
    AssetStore store(nullptr);
    std::string error;
    auto bundle = store.LoadBundleFromMemory("fuzz", std::vector<std::uint8_t>(data, data + size), error);
    if (!bundle) {
        if (error.empty()) __builtin_trap();  // a refusal says why
        return 0;
    }
    std::vector<std::shared_ptr<Asset>> held;
    for (const std::string& name : bundle->GetAllAssetNames()) {
        std::string assetError;
        auto asset = bundle->LoadAsset(name, assetError);
        if (!asset) {
            if (assetError.empty()) __builtin_trap();  // every listed asset exists
            continue;
        }
        if (auto* texture = dynamic_cast<Texture*>(asset.get())) {
            if (texture->pixels().size() !=
                Texture::DataSize(texture->format(), texture->width(), texture->height()))
                __builtin_trap();
            std::vector<std::uint8_t> rgba;
            if (texture->DecodeToRGBA(rgba) &&
                rgba.size() != static_cast<std::size_t>(texture->width()) * texture->height() * 4)
                __builtin_trap();
        }
        held.push_back(std::move(asset));
    }
    bundle->Unload(true);
    for (const auto& asset : held) {
        if (asset->IsAlive()) __builtin_trap();
        if (auto* texture = dynamic_cast<Texture*>(asset.get()); texture && !texture->pixels().empty())
            __builtin_trap();
    }
    return 0;
}
