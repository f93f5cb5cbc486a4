// Audio sources as the scripts see them: a clip and the state of playing it.
#include "client/faces/bind.h"
#include "engine/audio/AudioSource.h"
#include "script/Class.h"
#include "script/State.h"

namespace rf::faces {

using namespace engine;

// Binds the engine's audio source with its clip, its settings and the calls that steer playback.
// Properties go through the getter and setter pair, while isPlaying has a getter alone and changes
// through Play, Stop, Pause and UnPause. PlayClipAtPoint hangs on the class itself and needs no
// source from the script.
void RegisterAudio(script::State& state) {
    script::Class<AudioSource>(state, "AudioSource")
        .Base<Behaviour>()
        .Property<&AudioSource::clip, &AudioSource::SetClip>("clip")
        .Property<&AudioSource::volume, &AudioSource::SetVolume>("volume")
        .Property<&AudioSource::loop, &AudioSource::SetLoop>("loop")
        .Property<&AudioSource::mute, &AudioSource::SetMute>("mute")
        .Property<&AudioSource::playOnAwake, &AudioSource::SetPlayOnAwake>("playOnAwake")
        .Property<&AudioSource::time, &AudioSource::SetTime>("time")
        .Property<&AudioSource::isPlaying>("isPlaying")
        .Method<&AudioSource::Play>("Play")
        .Method<&AudioSource::Stop>("Stop")
        .Method<&AudioSource::Pause>("Pause")
        .Method<&AudioSource::UnPause>("UnPause")
        .Function("PlayClipAtPoint",
                  [](std::shared_ptr<AudioClip> clip, Vector3 position) {
                      // The form without a volume leaves it to the engine. Both forms are spelled
                      // out as lambdas so that a script can pass two arguments or three.
                      AudioSource::PlayClipAtPoint(std::move(clip), position);
                  })
        .Function("PlayClipAtPoint", [](std::shared_ptr<AudioClip> clip, Vector3 position, float volume) {
            AudioSource::PlayClipAtPoint(std::move(clip), position, volume);
        });
}

}  // namespace rf::faces
