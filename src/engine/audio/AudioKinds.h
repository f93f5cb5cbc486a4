#pragma once
// The audio component kinds with their scene-file fields.
namespace rf::engine {

class ComponentRegistry;

void RegisterAudioKinds(ComponentRegistry& kinds);

}  // namespace rf::engine
