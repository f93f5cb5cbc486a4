/*
 * Checks how a rectangle's size and place follow from its anchors, pivot, size delta and parent,
 * and how a setter for one of these changes or keeps the others. rect() is measured from the
 * object's own pivot, while GetWorldCorners() gives screen positions here, with corner 0 at the
 * bottom left and corner 2 at the top right. Values are read right after a change; the canvas
 * scale alone needs an event pass first.
 */
#include <gtest/gtest.h>

#include "UIFixture.h"

namespace rf::engine::testing {
namespace {

class RectTransformTest : public UITest {};

TEST_F(RectTransformTest, StretchedAnchorsFollowTheParentAndItsChanges) {
    RectTransform* panel = MakeRect("Panel", canvasObject->transform(), 640, 360, 400, 200);
    GameObject* child = GameObject::Create("Child", panel);
    auto* rect = child->AddComponent<RectTransform>();
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetSizeDelta({-20, -10});  // 10 / 5 inset on each side
    // The size delta is added to the span of the anchors: 400 - 20 = 380 and 200 - 10 = 190.
    ExpectRect(rect->rect(), {-190, -95, 380, 190});
    auto corners = rect->GetWorldCorners();
    // The panel covers 440..840 by 260..460, and the insets of 10 and 5 come off each side.
    ExpectNear2(corners[0], {450, 265});
    ExpectNear2(corners[2], {830, 455});

    // The parent grows: the child's cached rectangle and position follow without being touched.
    panel->SetSizeDelta({600, 300});
    ExpectRect(rect->rect(), {-290, -145, 580, 290});
    ExpectNear2(rect->GetWorldCorners()[0], {350, 215});
    // Offsets are measured from the anchors, so the parent's growth leaves them alone.
    EXPECT_EQ(rect->offsetMin(), (Vector2{10, 5}));
    EXPECT_EQ(rect->offsetMax(), (Vector2{-10, -5}));
}

TEST_F(RectTransformTest, OffsetsAndSizeWithAnchorsKeepTheOtherEdge) {
    RectTransform* panel = MakeRect("Panel", canvasObject->transform(), 200, 100, 400, 200);
    GameObject* g = GameObject::Create("R", panel);
    auto* rect = g->AddComponent<RectTransform>();
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 0});
    rect->SetSizeDelta({0, 50});
    rect->SetPivot({0.5f, 0});
    rect->SetOffsetMin({30, 0});
    // Moving the left edge in by 30 keeps the right one at 400, so the width is 370. The pivot is
    // at the middle of the bottom edge, hence x = -185 and y = 0.
    ExpectRect(rect->rect(), {-185, 0, 370, 50});
    EXPECT_NEAR(rect->GetWorldCorners()[0].x, 30, 1e-3f);
    EXPECT_NEAR(rect->GetWorldCorners()[2].x, 400, 1e-3f);
    rect->SetSizeWithCurrentAnchors(EAxis::Horizontal, 100);
    EXPECT_NEAR(rect->rect().width, 100, 1e-3f);
    // The anchors still span 400, so a width of 100 needs a delta of 100 - 400.
    EXPECT_NEAR(rect->sizeDelta().x, -300, 1e-3f);
    rect->SetInsetAndSizeFromParentEdge(ERectEdge::Top, 20, 40);
    // The call moves the vertical anchors to the chosen edge, replacing the bottom anchors set
    // above.
    EXPECT_EQ(rect->anchorMin().y, 1);
    EXPECT_NEAR(rect->GetWorldCorners()[1].y, 180, 1e-3f);  // 20 below the parent's top at 200
    EXPECT_NEAR(rect->GetWorldCorners()[0].y, 140, 1e-3f);
}

TEST_F(RectTransformTest, LocalPositionAndAnchoredPositionAgree) {
    RectTransform* rect = MakeRect("R", canvasObject->transform(), 100, 50, 20, 20);
    // The canvas has its origin at its bottom-left corner, where the anchors are too, so both
    // positions agree.
    EXPECT_EQ(rect->localPosition(), (Vector3{100, 50, 0}));
    rect->SetLocalPosition({300, 200, 5});
    EXPECT_EQ(rect->anchoredPosition(), (Vector2{300, 200}));
    rect->SetAnchorMin({1, 1});
    rect->SetAnchorMax({1, 1});
    // The anchors moved to the top-right corner; the anchored position stays, the position follows.
    EXPECT_EQ(rect->localPosition(), (Vector3{1580, 920, 5}));
    // Seen from the top-right anchor: 640 - 1280 = -640 and 360 - 720 = -360.
    rect->SetPosition({640, 360, 0});
    EXPECT_EQ(rect->anchoredPosition(), (Vector2{-640, -360}));
}

TEST_F(RectTransformTest, ReparentingRelaysAndPlainTransformsBecomeRects) {
    RectTransform* a = MakeRect("A", canvasObject->transform(), 100, 100, 100, 100);
    RectTransform* b = MakeRect("B", canvasObject->transform(), 500, 500, 300, 300);
    GameObject* g = GameObject::Create("C", a);
    GameObject::Create("Grandchild", g->transform());
    g->transform()->SetLocalPosition({5, 5, 0});
    // The new component takes the place of the plain transform, so a Transform pointer kept from
    // before is stale. Parent, children and local position carry over.
    auto* rect = g->AddComponent<RectTransform>();
    EXPECT_EQ(g->transform(), rect);
    EXPECT_EQ(rect->childCount(), 1);
    EXPECT_EQ(rect->GetChild(0)->parent(), rect);
    EXPECT_EQ(rect->anchoredPosition(), (Vector2{5, 5}));
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetSizeDelta({0, 0});
    EXPECT_NEAR(rect->rect().width, 100, 1e-3f);
    // False keeps the local values rather than the world placement, so the stretched anchors now
    // span B's 300.
    rect->SetParent(b, false);
    EXPECT_NEAR(rect->rect().width, 300, 1e-3f);
    // A second transform of another kind is refused.
    EXPECT_EQ(g->AddComponent<RectTransform>(), nullptr);
}

TEST_F(RectTransformTest, CanvasScalesToTheScreenByWidthHeightOrABlend) {
    struct Case {
        int w, h;
        float match, scale;
    };
    // The scale blends the ratios to 1280 × 720, with match 0 for width and 1 for height. Halfway
    // between 2 and 1 it is the geometric mean, √2, not 1.5.
    for (Case c : {Case{1280, 720, 0, 1}, Case{2560, 1440, 0, 2}, Case{1920, 720, 0, 1.5f},
                   Case{1920, 720, 1, 1}, Case{2560, 720, 0.5f, 1.41421f}}) {
        Screen::SetResolution(c.w, c.h);
        canvas->SetMatchWidthOrHeight(c.match);
        UIRuntime::Get().RunEventPass();
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << c.w << "x" << c.h << " match " << c.match;
        auto* rect = dynamic_cast<RectTransform*>(canvasObject->transform());
        auto corners = rect->GetWorldCorners();
        // Canvas size times scale fills the screen, whatever its shape.
        ExpectNear2(corners[2], {static_cast<float>(c.w), static_cast<float>(c.h)});
    }
}

}  // namespace
}  // namespace rf::engine::testing
