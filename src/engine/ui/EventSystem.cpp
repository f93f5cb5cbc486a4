/*
 * Accepts raw input, tracks the selected object and tells objects when they gain or lose the
 * selection. PointerMove, Key and the other input calls only wrap their arguments and queue them
 * in the input module; handlers run later, when Process is called. Enabling and disabling register
 * the object with the UI runtime, which is where current() looks it up.
 */
#include "engine/ui/EventSystem.h"

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/PointerInputModule.h"
#include "engine/ui/UIRaycaster.h"
#include "engine/ui/UIRuntime.h"

namespace rf::engine {

EventSystem::EventSystem() : input_(std::make_unique<PointerInputModule>(*this)) {}

// Defined here because the header only forward-declares PointerInputModule, and unique_ptr needs
// the complete type to delete it.
EventSystem::~EventSystem() = default;

// Builds a fresh object instead of copying members, since the input module is uniquely owned and
// bound to its event system. The clone gets the settings but no selection and no queued input.
std::unique_ptr<Component> EventSystem::Clone() const {
    auto copy = std::make_unique<EventSystem>();
    copy->SetEnabled(enabled());
    copy->sendNavigationEvents_ = sendNavigationEvents_;
    copy->dragThreshold_ = dragThreshold_;
    copy->firstSelected_ = firstSelected_;
    return copy;
}

void EventSystem::DumpState(nlohmann::json& out) const {
    GameObject* selected = selected_.Get();
    out["currentSelectedGameObject"] = selected ? nlohmann::json(selected->name()) : nlohmann::json(nullptr);
    out["sendNavigationEvents"] = sendNavigationEvents_;
    out["pixelDragThreshold"] = dragThreshold_;
}

EventSystem* EventSystem::current() {
    UIRuntime* ui = UIRuntime::Find();
    return ui ? ui->CurrentEventSystem() : nullptr;
}

void EventSystem::OnEnable() {
    UIRuntime::Get().AddEventSystem(this);
}

void EventSystem::OnDisable() {
    // Find is used with a null check so that disabling does nothing when there is no UI runtime.
    if (UIRuntime* ui = UIRuntime::Find()) ui->RemoveEventSystem(this);
}

void EventSystem::SetSelectedGameObject(GameObject* object, BaseEventData* data) {
    if (selecting_) {
        Log::Error("Attempting to select " + std::string(object ? object->name() : "nothing") +
                   " while already selecting an object");
        return;
    }
    // Selecting the same object again sends no events; this includes clearing an already empty
    // selection.
    if (object == selected_.Get()) return;
    selecting_ = true;
    BaseEventData own(this);
    // The caller's data goes to both handlers; without it a local one serves, valid only during
    // this call.
    BaseEventData& sent = data ? *data : own;
    GameObject* old = selected_.Get();
    // Going from A to B, A's deselect handler still sees A as the selected object, while B's
    // select handler already sees B. Passing null only deselects. The selecting_ flag covers both
    // calls, so neither handler can change the selection halfway.
    if (old) ExecuteEvents::Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(sent); });
    selected_ = Ref<GameObject>(object);
    if (object) ExecuteEvents::Execute<ISelectHandler>(object, [&](ISelectHandler& h) { h.OnSelect(sent); });
    selecting_ = false;
}

void EventSystem::RaycastAll(Vector2 screen, std::vector<RaycastResult>& out) const {
    // The ray caster belongs to the UI runtime and no state of this object is used, so the result
    // does not depend on which event system is asked.
    UIRuntime::Get().Raycaster().RaycastAll(screen, out);
}

bool EventSystem::IsPointerOverGameObject() const {
    return input_->IsPointerOverGameObject();
}

namespace {

// Fills what the pointer kinds share. Scroll, Key and TypeText add their own field afterwards, and
// the last two leave position and button at the defaults.
PointerInputModule::Input MakeInput(PointerInputModule::EInput kind, Vector2 position = {},
                                    EPointerButton button = EPointerButton::Left) {
    PointerInputModule::Input input;
    input.kind = kind;
    input.position = position;
    input.button = button;
    return input;
}

}  // namespace

void EventSystem::PointerMove(Vector2 screen) {
    input_->Queue(MakeInput(PointerInputModule::EInput::Move, screen));
}

void EventSystem::PointerDown(Vector2 screen, EPointerButton button) {
    input_->Queue(MakeInput(PointerInputModule::EInput::Down, screen, button));
}

void EventSystem::PointerUp(Vector2 screen, EPointerButton button) {
    input_->Queue(MakeInput(PointerInputModule::EInput::Up, screen, button));
}

void EventSystem::Scroll(Vector2 screen, float lines) {
    PointerInputModule::Input input = MakeInput(PointerInputModule::EInput::Scroll, screen);
    input.scroll = lines;
    input_->Queue(std::move(input));
}

void EventSystem::Key(EKey key) {
    PointerInputModule::Input input = MakeInput(PointerInputModule::EInput::Key);
    input.key = key;
    input_->Queue(std::move(input));
}

void EventSystem::TypeText(std::string utf8) {
    PointerInputModule::Input input = MakeInput(PointerInputModule::EInput::Text);
    input.text = std::move(utf8);
    input_->Queue(std::move(input));
}

void EventSystem::Process() {
    input_->Process();
}

}  // namespace rf::engine
