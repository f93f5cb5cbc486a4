#pragma once
// Audio clip fields in scene files: {"asset": key} names a clip under the application's Resources
// folder.
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/BuiltinAudio.h"
#include "engine/scenes/FieldCodec.h"

namespace rf::engine {

template <>
struct AssetTraits<AudioClip> {
    static constexpr const char* TYPE = "audio clip";
    static std::shared_ptr<AudioClip> Load(std::string_view key, std::string& error) {
        if (!BuiltinAudio::Get().Exists(key)) {
            error = "is not among the built-in resources";
            return nullptr;
        }
        auto clip = BuiltinAudio::Get().Load(key);
        if (!clip) error = "is not a readable WAV file";
        return clip;
    }
    static std::string KeyOf(const AudioClip& asset) { return BuiltinAudio::Get().KeyOf(&asset); }
};

}  // namespace rf::engine
