/*
 * Replays user input from a text script, one command a line, at fixed frame numbers. Load reads a
 * file and Parse turns it into commands sorted by frame, refusing the whole script at the first
 * bad line. Attach then has the UI call Apply as an input feeder with the current frame count.
 * Apply walks commands_ with next_, which does not go back, and keeps in pending_ the releases and
 * drag steps that a command leaves for later frames.
 */
#include "client/boot/InputScript.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRuntime.h"

namespace rf {
namespace {

// Splits at runs of spaces and tabs. The words are views into line, so they last as long as the
// text behind it.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Trailing blanks bring the scan to the end with nothing collected; without this test they
        // would add an empty word, and Parse calls front() on the first word.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The number has to fill the word: "-3.5" passes, while "12px" stops early and fails.
bool Number(std::string_view word, float& out) {
    auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && p == word.data() + word.size();
}

// Reads unsigned, so "-1" is refused, as are "2.5" and a value too large for 64 bits.
bool Whole(std::string_view word, std::uint64_t& out) {
    auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && p == word.data() + word.size();
}

// The rest of the line after the first n words, as written.
std::string_view Rest(std::string_view line, int n) {
    // For "5 type  hi" with n = 2 the loop stops at index 6, just behind "type"; one blank is
    // skipped and the second stays in front of "hi".
    std::size_t i = 0;
    for (int w = 0; w < n; ++w) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    if (i < line.size()) ++i;  // the one separator after the verb
    return line.substr(std::min(i, line.size()));
}

engine::GameObject* FindPath(const std::string& path) {
    // Anchored at a root; GameObject::Find looks in the active scene, then the survivors.
    return engine::GameObject::Find(path.front() == '/' ? path : "/" + path);
}

// Corners 0 and 2 are taken as opposite, so their mean is the middle: (100, 50) and (300, 90) give
// (200, 70). An object without a RectTransform is aimed at by its position, z dropped.
bool Centre(engine::GameObject* object, engine::Vector2& out) {
    auto* rect = dynamic_cast<engine::RectTransform*>(object->transform());
    if (!rect) {
        engine::Vector3 p = object->transform()->position();
        out = {p.x, p.y};
        return true;
    }
    auto corners = rect->GetWorldCorners();
    out = {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
    return true;
}

}  // namespace

InputScript InputScript::Parse(std::string_view text, std::string_view sourceName) {
    InputScript script;
    int lineNumber = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so messages match the file's own
        // numbering.
        ++lineNumber;
        // Words does not split at a carriage return, so one left from a CRLF file would make
        // "quit" an unknown verb.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto words = Words(line);
        if (words.empty() || words[0].front() == '#') continue;
        // Throws, so code after a failed check does not run; a message reads like "demo.txt:3: a
        // verb is missing".
        auto fail = [&](const std::string& why) {
            throw std::invalid_argument(std::string(sourceName) + ":" + std::to_string(lineNumber) + ": " +
                                        why);
        };
        Command c;
        c.line = lineNumber;
        if (!Whole(words[0], c.frame) || c.frame < 1) fail("the frame must be a whole number from 1");
        if (words.size() < 2) fail("a verb is missing");
        const std::string_view verb = words[1];
        // Arguments start at words[2]: "10 click Main/Ok" has three words, so args is 1.
        const std::size_t args = words.size() - 2;
        auto expect = [&](std::size_t n, const char* form) {
            if (args != n) fail(std::string("expected \"") + form + "\"");
        };
        // Indexes words unchecked, so expect has to confirm the count first.
        auto point = [&](std::size_t at, engine::Vector2& out) {
            if (!Number(words[at], out.x) || !Number(words[at + 1], out.y)) fail("positions are numbers");
        };
        auto boolean = [&](const char* form) {
            expect(1, form);
            if (words[2] == "true") return true;
            if (words[2] != "false") fail(std::string("expected \"") + form + "\"");
            return false;
        };
        if (verb == "click") {
            // A path with a blank in it counts as two arguments and is refused.
            expect(1, "click PATH");
            c.verb = EVerb::Click;
            c.text = words[2];
        } else if (verb == "down" || verb == "up" || verb == "move") {
            expect(2, "down|up|move X Y");
            c.verb = verb == "down" ? EVerb::Down : verb == "up" ? EVerb::Up : EVerb::Move;
            point(2, c.position);
        } else if (verb == "drag") {
            expect(4, "drag PATH DX DY FRAMES");
            c.verb = EVerb::Drag;
            c.text = words[2];
            point(3, c.delta);
            std::uint64_t n = 0;
            // The upper bound keeps n within int for the cast and limits how many pending steps
            // one drag can queue.
            if (!Whole(words[5], n) || n < 1 || n > 100000) fail("FRAMES must be a whole number from 1");
            c.frames = static_cast<int>(n);
        } else if (verb == "scroll") {
            expect(3, "scroll X Y DY");
            c.verb = EVerb::Scroll;
            point(2, c.position);
            if (!Number(words[4], c.amount)) fail("DY is a number of lines");
        } else if (verb == "key") {
            expect(1, "key NAME");
            c.verb = EVerb::Key;
            static const std::pair<const char*, engine::EKey> KEYS[] = {
                {"Up", engine::EKey::Up},       {"Down", engine::EKey::Down},
                {"Left", engine::EKey::Left},   {"Right", engine::EKey::Right},
                {"Enter", engine::EKey::Enter}, {"Escape", engine::EKey::Escape},
                {"Tab", engine::EKey::Tab},     {"Backspace", engine::EKey::Backspace}};
            bool known = false;
            for (auto& [name, key] : KEYS)
                if (words[2] == name) {
                    c.key = key;
                    known = true;
                }
            if (!known) fail("keys are Up, Down, Left, Right, Enter, Escape, Tab, Backspace");
        } else if (verb == "type") {
            if (args < 1) fail("expected \"type TEXT\"");
            c.verb = EVerb::Type;
            // Taken from the raw line, since joining the words again would lose the blanks between
            // them.
            c.text = Rest(line, 2);
        } else if (verb == "focus") {
            c.verb = EVerb::Focus;
            c.flag = boolean("focus true|false");
        } else if (verb == "pause") {
            c.verb = EVerb::Pause;
            c.flag = boolean("pause true|false");
        } else if (verb == "offline") {
            c.verb = EVerb::Offline;
            c.flag = boolean("offline true|false");
        } else if (verb == "quit") {
            expect(0, "quit");
            c.verb = EVerb::Quit;
        } else {
            fail("unknown verb \"" + std::string(verb) + "\"");
        }
        script.commands_.push_back(std::move(c));
    }
    // A frame's lines apply in file order; frames in any order in the file.
    std::stable_sort(script.commands_.begin(), script.commands_.end(),
                     [](const Command& a, const Command& b) { return a.frame < b.frame; });
    return script;
}

InputScript InputScript::Load(const std::filesystem::path& file) {
    std::string text;
    try {
        text = engine::ReadFileBytes(file);
    } catch (const std::exception& e) {
        // Rethrown as the type Parse uses, so a caller handles an unreadable file and a bad line
        // alike.
        throw std::invalid_argument("cannot read input file " + file.string() + ": " + e.what());
    }
    return Parse(text, file.string());
}

// The feeder keeps the this pointer and a reference to the engine, so the script must neither move
// nor go away while the feeder can still be called.
void InputScript::Attach(engine::Engine& engine) {
    engine::UIRuntime::Get().AddInputFeeder(
        [this, &engine](engine::EventSystem& events) { Apply(engine::Time::frameCount(), &events, engine); });
}

// Applies one frame's input. Without an event system the pointer, key and text verbs send nothing,
// while focus, pause, offline and quit still take effect.
void InputScript::Apply(std::uint64_t frame, engine::EventSystem* events, engine::Engine& engine) {
    // What earlier commands left for this frame (releases, drag steps) comes first.
    std::vector<Pending> due;
    std::erase_if(pending_, [&](const Pending& p) {
        // An entry fires on its exact frame, so Apply has to run for that frame or the entry stays
        // in the list.
        if (p.frame != frame) return false;
        due.push_back(p);
        return true;
    });
    for (const Pending& p : due) {
        if (!events) continue;
        pointer_ = p.position;
        if (p.release) {
            events->PointerUp(p.position);
        } else {
            events->PointerMove(p.position);
        }
    }
    while (next_ < commands_.size() && commands_[next_].frame < frame) ++next_;
    // Commands for frames already past were stepped over above, not run late.
    for (; next_ < commands_.size() && commands_[next_].frame == frame; ++next_) {
        const Command& c = commands_[next_];
        switch (c.verb) {
            case EVerb::Click:
            case EVerb::Drag: {
                // Looked up when the command fires, so the object may have been created during the
                // run; a missing one costs a warning and this command alone.
                engine::GameObject* target = FindPath(c.text);
                engine::Vector2 at;
                if (!target || !Centre(target, at)) {
                    engine::Log::Warning("input line " + std::to_string(c.line) + ": no object \"" + c.text +
                                         "\" at frame " + std::to_string(frame));
                    break;
                }
                if (!events) break;
                pointer_ = at;
                events->PointerMove(at);
                events->PointerDown(at);
                if (c.verb == EVerb::Click) {
                    // Press and release fall in different frames: a click at frame 10 is released
                    // at 11.
                    pending_.push_back({frame + 1, true, at});
                } else {
                    // A drag at frame 10 from (100, 200) with DX 30, DY 0 and 3 frames moves to x
                    // 110, 120 and 130 in frames 11, 12 and 13. The release is queued behind the
                    // last move, also for frame 13.
                    for (int i = 1; i <= c.frames; ++i) {
                        engine::Vector2 step{at.x + c.delta.x * i / c.frames,
                                             at.y + c.delta.y * i / c.frames};
                        pending_.push_back({frame + i, false, step});
                        if (i == c.frames) pending_.push_back({frame + i, true, step});
                    }
                }
                break;
            }
            case EVerb::Down:
                if (events) events->PointerDown(pointer_ = c.position);
                break;
            case EVerb::Up:
                if (events) events->PointerUp(pointer_ = c.position);
                break;
            case EVerb::Move:
                if (events) events->PointerMove(pointer_ = c.position);
                break;
            case EVerb::Scroll:
                if (events) events->Scroll(c.position, c.amount);
                break;
            case EVerb::Key:
                if (events) events->Key(c.key);
                break;
            case EVerb::Type:
                if (events) events->TypeText(c.text);
                break;
            case EVerb::Focus:
                engine.SetFocus(c.flag);
                break;
            case EVerb::Pause:
                engine.SetPause(c.flag);
                break;
            case EVerb::Offline:
                // With false the state becomes a local network connection, whatever it was before.
                engine::Application::SetInternetReachability(
                    c.flag ? engine::ENetworkReachability::NotReachable
                           : engine::ENetworkReachability::ReachableViaLocalAreaNetwork);
                break;
            case EVerb::Quit:
                // The break leaves the switch and not the loop, so later commands of this frame
                // still run.
                engine::Application::Quit();
                break;
        }
    }
}

}  // namespace rf
