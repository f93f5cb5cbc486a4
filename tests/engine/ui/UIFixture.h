#pragma once
// An engine with a 1280 × 720 screen, a root canvas at the reference resolution (one canvas unit is one
// screen pixel) and an event system; helpers make UI objects in one line.
#include <gtest/gtest.h>

#include <string>

#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRuntime.h"
#include "support/EngineFixture.h"

namespace rf::engine::testing {

class UITest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetResolution(1280, 720);
        canvasObject = GameObject::Create("Canvas");
        canvasObject->AddComponent<RectTransform>();
        canvas = canvasObject->AddComponent<Canvas>();
        GameObject* es = GameObject::Create("EventSystem");
        events = es->AddComponent<EventSystem>();
    }

    // A rectangle of the given size with its pivot at its centre, placed with its centre at (x, y)
    // inside a parent anchored at the bottom-left corner.
    static RectTransform* MakeRect(const std::string& name, Transform* parent, float x, float y, float w,
                                   float h) {
        GameObject* g = GameObject::Create(name, parent);
        auto* rect = g->AddComponent<RectTransform>();
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({0, 0});
        rect->SetSizeDelta({w, h});
        rect->SetAnchoredPosition({x, y});
        return rect;
    }
    Image* MakeImage(const std::string& name, Transform* parent, float x, float y, float w, float h) {
        return MakeRect(name, parent ? parent : canvasObject->transform(), x, y, w, h)
            ->gameObject()
            ->AddComponent<Image>();
    }
    // Press and release at a point within one event pass.
    void Click(Vector2 at) {
        events->PointerDown(at);
        events->PointerUp(at);
        UIRuntime::Get().RunEventPass();
    }

    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;
};

inline void ExpectRect(const Rect& actual, Rect expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

inline void ExpectNear2(Vector3 actual, Vector2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

}  // namespace rf::engine::testing
