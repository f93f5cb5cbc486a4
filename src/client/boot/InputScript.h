#pragma once
// A headless run's input: one command a line, "FRAME VERB ARGS", applied in file order at the start of
// that frame's event pass. FRAME counts as --frames does (from 1). Blank lines and lines starting with
// "#" are skipped. Positions are screen pixels, y up. Verbs:
//   click PATH            press at the centre of the object's rectangle, release on the next frame
//   down X Y, up X Y, move X Y, scroll X Y DY (lines)
//   drag PATH DX DY N     press at the centre, move by DX/N, DY/N on each of the next N frames, release
//                         on the last
//   key NAME              Up, Down, Left, Right, Enter, Escape, Tab, Backspace
//   type TEXT             the rest of the line, UTF-8, into the selected input field
//   focus true|false, pause true|false, offline true|false, quit
// PATH is an object path from a root, searched in the active scene, then among the survivors. A bad
// line is refused when the file is read; a path missing at its frame is a warning and the run goes on.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/EventHandlers.h"

namespace rf::engine {
class Engine;
class EventSystem;
}  // namespace rf::engine

namespace rf {

class InputScript {
  public:
    enum class EVerb : std::uint8_t {
        Click,
        Down,
        Up,
        Move,
        Drag,
        Scroll,
        Key,
        Type,
        Focus,
        Pause,
        Offline,
        Quit
    };

    struct Command {
        std::uint64_t frame = 0;
        int line = 0;
        EVerb verb = EVerb::Quit;
        std::string text;  // PATH or TEXT
        engine::Vector2 position;
        engine::Vector2 delta;
        float amount = 0;  // scroll lines
        int frames = 0;    // drag
        bool flag = false;
        engine::EKey key = engine::EKey::Enter;
    };

    // Throws std::invalid_argument naming the line ("input.txt:3: ...").
    static InputScript Parse(std::string_view text, std::string_view sourceName);
    static InputScript Load(const std::filesystem::path& file);

    const std::vector<Command>& commands() const { return commands_; }

    // Feeds the engine's event system at the start of each event pass from now on.
    void Attach(engine::Engine& engine);
    // The commands of one frame (and the releases and drag steps they left for it).
    void Apply(std::uint64_t frame, engine::EventSystem* events, engine::Engine& engine);

  private:
    struct Pending {
        std::uint64_t frame;
        bool release;  // else a move
        engine::Vector2 position;
    };

    std::vector<Command> commands_;
    std::size_t next_ = 0;
    std::vector<Pending> pending_;
    engine::Vector2 pointer_;
};

}  // namespace rf
