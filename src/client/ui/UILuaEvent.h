#pragma once
// The base of the UI event forwarders: listener tables by event type (host callbacks first, then
// script functions), the press feedback of buttons (a scale pulse and a click sound) and the set of
// event types also passed on to the widget underneath.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/ui/BaseEventData.h"
#include "engine/ui/EventHandlers.h"
#include "script/FunctionRef.h"
#include "script/ValueList.h"

namespace rf {

class UILuaEvent : public engine::Behaviour {
  public:
    using HostCallback = std::function<void(UILuaEvent&)>;

    static constexpr float pressScale = 1.1f;
    static constexpr float scaleDuration = 0.1f;

    // Game time of the latest event forwarded by any forwarder of this run.
    static float latestEventTime();
    static void SetLatestEventTime(float value);

    std::string clickAudioPath;
    bool clickScale = false;
    script::ValueList parameter;
    // The data of the event being forwarded; null outside a delivery and for an end of edit.
    engine::BaseEventData* eventData = nullptr;
    engine::Vector3 defaultScale = engine::Vector3::One();
    std::map<int, std::vector<HostCallback>> eventDelegates;
    std::map<int, std::vector<script::FunctionRef>> luaEventDelegates;
    std::set<int> passEvents;
    // The script engine manager (found by its name when the component starts).
    engine::Component* luaManager = nullptr;

    const char* KindName() const override { return "UILuaEvent"; }
    void Start() override;

    void SetListener(int type, script::FunctionRef function);
    void SetListener(int type, HostCallback callback);
    void ClearListener();
    void SetPassEvent(int type) { passEvents.insert(type); }
    void ClearPassEvent() { passEvents.clear(); }
    void SetColor(engine::Color color);
    void PlayAudio();
    void StartScale();
    void EndScale();

  protected:
    // Runs one event through feedback, the listeners and the pass-through (see the forwarders).
    void Forward(engine::EEventTriggerType type, engine::BaseEventData* data);

  private:
    void PassThrough(engine::EEventTriggerType type, engine::BaseEventData* data);
    bool passing_ = false;
};

}  // namespace rf
