/*
 * Finds WAV files by key, parses them and shares the resulting clips. Load looks in clips_ under
 * the canonical key first and goes to disk only when no living clip is there; KeyOf searches the
 * same map in reverse. Failures are not remembered, so a bad key is tried again at the next call.
 */
#include "engine/audio/BuiltinAudio.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/assets/WavInfo.h"
#include "core/formats/ResourceNames.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Paths.h"

namespace rf::engine {

BuiltinAudio& BuiltinAudio::Get() {
    return Engine::RunServices().GetOrAdd<BuiltinAudio>();
}

std::string BuiltinAudio::CanonicalKey(std::string_view key) {
    std::string canonical(key);
    // "Sound/click" becomes "Sound/click.wav"; an empty key stays empty.
    if (!canonical.empty() && !std::filesystem::path(canonical).has_extension()) canonical += ".wav";
    return canonical;
}

std::string BuiltinAudio::ResolvePath(std::string_view key) const {
    if (!core::ResourceNames::IsSafeName(key)) return {};
    return (std::filesystem::path(Paths::resourcesPath()) / CanonicalKey(key)).string();
}

bool BuiltinAudio::Exists(std::string_view key) const {
    std::string path = ResolvePath(key);
    // With an error code, a file system failure reads as false instead of throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::shared_ptr<AudioClip> BuiltinAudio::Load(std::string_view key) {
    std::string canonical = CanonicalKey(key);
    if (auto it = clips_.find(canonical); it != clips_.end() && it->second->IsAlive()) return it->second;
    if (!Exists(key)) return nullptr;
    std::string path = ResolvePath(key);
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    core::WavInfo wav;
    try {
        wav = core::WavInfo::Parse(bytes);
    } catch (const std::exception& e) {
        Log::Error("audio clip \"" + canonical + "\" does not load: " + e.what());
        return nullptr;
    }
    // A dataOffset of 44 and a dataSize of 1000 copy bytes 44 to 1043, leaving out what surrounds
    // the samples.
    std::vector<std::uint8_t> samples(
        bytes.begin() + static_cast<std::ptrdiff_t>(wav.dataOffset),
        bytes.begin() + static_cast<std::ptrdiff_t>(wav.dataOffset + wav.dataSize));
    auto clip = std::make_shared<AudioClip>(canonical, wav.channels, wav.frequency, wav.bitsPerSample,
                                            wav.samples, std::move(samples));
    // Assignment, not emplace: it has to replace a destroyed clip left under this key.
    clips_[canonical] = clip;
    return clip;
}

std::string BuiltinAudio::KeyOf(const AudioClip* clip) const {
    // Compares identity, so a clip that was replaced in the map is no longer found.
    for (const auto& [key, loaded] : clips_)
        if (loaded.get() == clip) return key;
    return {};
}

}  // namespace rf::engine
