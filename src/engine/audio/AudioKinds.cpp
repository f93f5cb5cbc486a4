/*
 * Pairs the scene-file names of an AudioSource's settings with their getters and setters, so a
 * volume written through its field is clamped and a new clip rewinds, as with calls from code.
 * Play state and position are exposed for reading only.
 */
#include "engine/audio/AudioKinds.h"

#include "engine/audio/AudioFields.h"
#include "engine/audio/AudioSource.h"
#include "engine/scenes/ComponentRegistry.h"

namespace rf::engine {

void RegisterAudioKinds(ComponentRegistry& kinds) {
    kinds.Register<AudioSource>("AudioSource")
        .Base<Behaviour>()
        .Field("clip", &AudioSource::clip, &AudioSource::SetClip)
        .Field("volume", &AudioSource::volume, &AudioSource::SetVolume)
        .Field("loop", &AudioSource::loop, &AudioSource::SetLoop)
        .Field("mute", &AudioSource::mute, &AudioSource::SetMute)
        .Field("playOnAwake", &AudioSource::playOnAwake, &AudioSource::SetPlayOnAwake)
        .ReadOnly("isPlaying", &AudioSource::isPlaying)
        .ReadOnly("time", &AudioSource::time);
}

}  // namespace rf::engine
