#pragma once
// Audio clips shipped with the application under its Resources folder, found by key: a path below the
// folder ("Sound/click.wav"; a key without an extension tries ".wav"). Loaded once per run (one of the
// engine's services) and shared. A key that would leave the folder, a missing file or a file that is
// not a WAV the engine reads gives null; the last is logged.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/AudioClip.h"

namespace rf::engine {

class BuiltinAudio final {
  public:
    BuiltinAudio() = default;
    BuiltinAudio(const BuiltinAudio&) = delete;
    BuiltinAudio& operator=(const BuiltinAudio&) = delete;

    // The current engine's clips, made on first use; throws without an engine.
    static BuiltinAudio& Get();

    std::shared_ptr<AudioClip> Load(std::string_view key);
    bool Exists(std::string_view key) const;
    // The key a clip loaded here was loaded by (with its extension); "" for any other clip.
    std::string KeyOf(const AudioClip* clip) const;

  private:
    static std::string CanonicalKey(std::string_view key);
    std::string ResolvePath(std::string_view key) const;

    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips_;
};

}  // namespace rf::engine
