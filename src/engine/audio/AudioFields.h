#pragma once
// Audio clip fields in scene files: {"asset": key} names a clip under the application's Resources
// folder, or else one the resolver finds (the installed bundles).
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/BuiltinAudio.h"
#include "engine/scenes/AssetResolver.h"
#include "engine/scenes/FieldCodec.h"

namespace rf::engine {

template <>
struct AssetTraits<AudioClip> {
    static constexpr const char* TYPE = "audio clip";
    static std::shared_ptr<AudioClip> Load(std::string_view key, std::string& error) {
        if (!BuiltinAudio::Get().Exists(key)) return AssetResolver::Get().FindAudioClip(key, error);
        auto clip = BuiltinAudio::Get().Load(key);
        if (!clip) error = "is not a readable WAV file";
        return clip;
    }
    static std::string KeyOf(const AudioClip& asset) {
        std::string key = BuiltinAudio::Get().KeyOf(&asset);
        return key.empty() ? AssetResolver::Get().KeyOf(&asset) : key;
    }
};

}  // namespace rf::engine
