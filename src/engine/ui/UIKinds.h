#pragma once
// The toolkit's component kinds and their scene-file fields.
namespace rf::engine {

class ComponentRegistry;

void RegisterUIKinds(ComponentRegistry& kinds);

}  // namespace rf::engine
