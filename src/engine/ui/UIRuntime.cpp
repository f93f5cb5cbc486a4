/*
 * Ties the toolkit into the frame: one engine hook feeds input and runs the current event system,
 * another rebuilds queued layout. Both passes first bring the canvases up to date with the screen
 * size. Live canvases, selectables and event systems sit in ordered lists, and adding or removing
 * a canvas bumps the version the ray cast table is checked against.
 */
#include "engine/ui/UIRuntime.h"

#include <algorithm>
#include <stdexcept>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/UIRaycaster.h"

namespace rf::engine {

UIRuntime::UIRuntime()
    : engine_(*Engine::Current()),
      raycaster_(std::make_unique<UIRaycaster>(*this)),
      layout_(std::make_unique<LayoutRebuilder>()) {
    eventHook_ = engine_.AddHook(EFramePhase::BeforeUpdate, [this] { RunEventPass(); });
    // After the scripts' updates; what a routine changes later is laid out in the next frame.
    layoutHook_ = engine_.AddHook(EFramePhase::AfterUpdate, [this] { RunLayoutPass(); });
}

// The hooks capture this, so they must be gone before the object is.
UIRuntime::~UIRuntime() {
    engine_.RemoveHook(eventHook_);
    engine_.RemoveHook(layoutHook_);
}

UIRuntime& UIRuntime::Get() {
    return Engine::RunServices().GetOrAdd<UIRuntime>();
}

UIRuntime* UIRuntime::Find() {
    Engine* engine = Engine::Current();
    return engine ? engine->GetServices().Find<UIRuntime>() : nullptr;
}

namespace {

// An item already listed keeps its place, so adding an event system again does not change which
// one is at the front and therefore current.
template <typename T>
void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <typename T>
void RemoveItem(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

}  // namespace

void UIRuntime::AddCanvas(Canvas* canvas) {
    AddOnce(canvases_, canvas);
    Invalidate();
}

void UIRuntime::RemoveCanvas(Canvas* canvas) {
    RemoveItem(canvases_, canvas);
    Invalidate();
}

void UIRuntime::AddSelectable(Selectable* selectable) {
    AddOnce(selectables_, selectable);
}

void UIRuntime::RemoveSelectable(Selectable* selectable) {
    RemoveItem(selectables_, selectable);
}

void UIRuntime::AddEventSystem(EventSystem* system) {
    AddOnce(eventSystems_, system);
}

void UIRuntime::RemoveEventSystem(EventSystem* system) {
    RemoveItem(eventSystems_, system);
}

GameObject* UIRuntime::Instantiate(const GameObject* original, Transform* parent) {
    if (instantiator_) return instantiator_(original, parent);
    return GameObject::Instantiate(original, parent);
}

std::uint64_t UIRuntime::AddInputFeeder(InputFeeder feeder) {
    feeders_.emplace_back(nextFeeder_, std::move(feeder));
    return nextFeeder_++;
}

void UIRuntime::RemoveInputFeeder(std::uint64_t id) {
    std::erase_if(feeders_, [id](auto& f) { return f.first == id; });
}

void UIRuntime::SyncScreen() {
    // The stored size starts at 0 by 0, so the first pass with a real screen size applies it.
    if (Screen::width() == screenWidth_ && Screen::height() == screenHeight_) return;
    screenWidth_ = Screen::width();
    screenHeight_ = Screen::height();
    // Iterates over a copy, so the list may change during ApplyScreenSize.
    for (Canvas* canvas : std::vector<Canvas*>(canvases_)) canvas->ApplyScreenSize();
}

void UIRuntime::RunEventPass() {
    SyncScreen();
    EventSystem* system = CurrentEventSystem();
    if (!system) return;
    // A copy here too: a feeder may add or remove feeders while it runs, and the change counts
    // from the next pass.
    auto feeders = feeders_;
    for (auto& [id, feeder] : feeders) {
        // A feeder that throws a std::exception is logged, and the other feeders and Process still
        // run.
        try {
            feeder(*system);
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in UI input feeder: ") + e.what());
        }
    }
    // A feeder may have disabled the event system it was given.
    if (EventSystem* now = CurrentEventSystem()) now->Process();
}

void UIRuntime::RunLayoutPass() {
    // Checked again because the size may have changed since the event pass, and the rebuild should
    // work from the new one.
    SyncScreen();
    layout_->RebuildQueued();
}

}  // namespace rf::engine
