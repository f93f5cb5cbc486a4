// Loaded assets as the scripts see them: their name, and what each kind holds.
#include "client/faces/bind.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/SpriteAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/graphics/Texture.h"
#include "script/ByteArray.h"
#include "script/Class.h"
#include "script/State.h"

namespace rf::faces {

using namespace engine;

// Binds the loaded-asset kinds into a script state as read-only classes: no property here is given
// a setter. Asset comes first because the four kinds after it name it as their base and get the
// name property through it.
void RegisterAssets(script::State& state) {
    script::Class<Asset>(state, "Asset").Property("name", [](const Asset& a) { return a.name(); });
    // RegisterUI opens Texture2D again to add format, filterMode, wrapMode, GetPixel and New, so
    // the members of this class are spread over two places.
    script::Class<Texture>(state, "Texture2D")
        .Base<Asset>()
        .Property("width", [](const Texture& t) { return static_cast<int>(t.width()); })
        .Property("height", [](const Texture& t) { return static_cast<int>(t.height()); });
    script::Class<SpriteAsset>(state, "SpriteAsset")
        .Base<Asset>()
        .Property("texture", [](const SpriteAsset& s) { return s.texture(); });
    script::Class<TextAsset>(state, "TextAsset")
        .Base<Asset>()
        .Property("text", [](const TextAsset& t) { return std::string(t.text()); })
        .Property("bytes", [](const TextAsset& t) {
            // Copies the asset's bytes into a new ByteArray on each read, so what a script does to
            // its array leaves the asset alone. A script that loops over the bytes does better to
            // read the property once.
            return std::make_shared<script::ByteArray>(
                std::vector<std::uint8_t>(t.bytes().begin(), t.bytes().end()));
        });
    script::Class<AudioClip>(state, "AudioClip")
        .Base<Asset>()
        .Property("length", [](const AudioClip& c) { return c.length(); })
        .Property("channels", [](const AudioClip& c) { return c.channels(); })
        .Property("frequency", [](const AudioClip& c) { return c.frequency(); })
        .Property("samples", [](const AudioClip& c) { return static_cast<double>(c.samples()); });
}

}  // namespace rf::faces
