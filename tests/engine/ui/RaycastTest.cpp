/*
 * Checks which objects lie under a screen point and in what order, by collecting the event
 * system's hits and comparing their names. The tests change hierarchy, sorting, masks, groups and
 * shapes, then query again at once: no event or layout pass is needed for a change to show. The
 * last test counts how often the raycaster rebuilds its table for this.
 */
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/UIRaycaster.h"

namespace rf::engine::testing {
namespace {

class RaycastTest : public UITest {
  protected:
    // Keeps the order RaycastAll gives, front first, so front() names the topmost object and
    // back() the lowest.
    std::vector<std::string> HitNames(Vector2 at) {
        std::vector<RaycastResult> hits;
        events->RaycastAll(at, hits);
        std::vector<std::string> names;
        for (auto& h : hits) names.push_back(h.gameObject->name());
        return names;
    }
    using Names = std::vector<std::string>;
};

TEST_F(RaycastTest, HitsComeFrontToBackByHierarchyAndSortOrder) {
    Image* back = MakeImage("Back", nullptr, 100, 100, 200, 200);
    MakeImage("Child", back->transform(), 100, 100, 50, 50);
    MakeImage("Front", nullptr, 150, 150, 200, 200);
    // Back covers 0..200, Child 75..125 and Front 50..250 on both axes, so all three hold (100,
    // 100) and Back alone holds (20, 20).
    EXPECT_EQ(HitNames({100, 100}), (Names{"Front", "Child", "Back"}));
    EXPECT_EQ(HitNames({20, 20}), (Names{"Back"}));
    EXPECT_EQ(HitNames({600, 600}), Names{});

    // A second canvas with a higher sort order draws over the first, whatever the order of creation.
    GameObject* top = GameObject::Create("Top");
    top->AddComponent<RectTransform>();
    Canvas* topCanvas = top->AddComponent<Canvas>();
    MakeImage("Overlay", top->transform(), 100, 100, 40, 40);
    topCanvas->SetSortingOrder(5);
    EXPECT_EQ(HitNames({100, 100}).front(), "Overlay");
    topCanvas->SetSortingOrder(-5);
    EXPECT_EQ(HitNames({100, 100}).back(), "Overlay");

    // Reordering siblings reorders the hits.
    back->transform()->SetAsLastSibling();
    // Back takes its child along, and a child is drawn over its parent, so Child comes first.
    EXPECT_EQ(HitNames({100, 100}).front(), "Child");
}

TEST_F(RaycastTest, TargetsGroupsMasksAndInactiveObjectsAreHonoured) {
    Image* panel = MakeImage("Panel", nullptr, 100, 100, 100, 100);             // 50..150
    // Positions count from the panel's bottom-left corner at (50, 50), so Inner is centred on
    // (150, 150) and covers 0..300.
    Image* inner = MakeImage("Inner", panel->transform(), 100, 100, 300, 300);  // larger than the panel
    EXPECT_EQ(HitNames({20, 20}), (Names{"Inner"}));

    panel->gameObject()->AddComponent<Mask>();
    EXPECT_EQ(HitNames({20, 20}), Names{});  // clipped by the mask
    EXPECT_EQ(HitNames({60, 60}), (Names{"Inner", "Panel"}));
    // Destroyed at once, so the mask cannot affect the queries that follow.
    GameObject::DestroyImmediate(panel->gameObject()->GetComponent<Mask>());
    auto* clip = panel->gameObject()->AddComponent<RectMask2D>();
    // The first number is the left padding: the clip area starts at x = 70, which leaves 60 out
    // and 80 in. The panel itself is filtered too, not just its child.
    clip->SetPadding({20, 0, 0, 0});
    EXPECT_EQ(HitNames({60, 60}), Names{});  // inside the panel but in the padding
    EXPECT_EQ(HitNames({80, 60}), (Names{"Inner", "Panel"}));
    clip->SetEnabled(false);

    inner->SetRaycastTarget(false);
    EXPECT_EQ(HitNames({60, 60}), (Names{"Panel"}));
    inner->SetRaycastTarget(true);

    auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
    group->SetBlocksRaycasts(false);
    EXPECT_EQ(HitNames({60, 60}), Names{});
    // Inner's own group blocks raycasts by default, and ignoring the parent groups brings back
    // Inner but not the panel.
    auto* innerGroup = inner->gameObject()->AddComponent<CanvasGroup>();
    innerGroup->SetIgnoreParentGroups(true);
    EXPECT_EQ(HitNames({60, 60}), (Names{"Inner"}));
    group->SetBlocksRaycasts(true);

    inner->gameObject()->SetActive(false);
    EXPECT_EQ(HitNames({60, 60}), (Names{"Panel"}));
    inner->gameObject()->SetActive(true);
    // Disabling the component alone is enough to drop the image, though its object is active
    // again.
    inner->SetEnabled(false);
    EXPECT_EQ(HitNames({60, 60}), (Names{"Panel"}));
    canvas->SetEnabled(false);
    EXPECT_EQ(HitNames({60, 60}), Names{});
}

TEST_F(RaycastTest, RotatedAndScaledRectanglesAreTestedByTheirShape) {
    Image* diamond = MakeImage("Diamond", nullptr, 400, 400, 100, 100);
    diamond->transform()->SetLocalEulerAngles({0, 0, 45});
    EXPECT_EQ(HitNames({400, 465}), (Names{"Diamond"}));  // the top corner reaches 400 + 70.7
    // The offsets add up to 45 + 45 = 90, beyond the half diagonal of 70.7; for the point above
    // they add up to 65.
    EXPECT_EQ(HitNames({445, 445}), Names{});             // inside the bounding box, outside the shape
    diamond->transform()->SetLocalEulerAngles({0, 0, 0});
    diamond->transform()->SetLocalScale({2, 1, 1});
    // Doubled in x, the square spans 300..500.
    EXPECT_EQ(HitNames({490, 400}), (Names{"Diamond"}));
}

TEST_F(RaycastTest, TheTableIsRebuiltOnlyWhenSomethingChanged) {
    MakeImage("A", nullptr, 100, 100, 100, 100);
    UIRaycaster& caster = UIRuntime::Get().Raycaster();
    // The first query builds the table, so the count is taken after it.
    HitNames({100, 100});
    auto builds = caster.builds();
    HitNames({110, 100});
    HitNames({120, 100});
    EXPECT_EQ(caster.builds(), builds);
    auto* rect = dynamic_cast<RectTransform*>(GameObject::Find("A")->transform());
    rect->SetAnchoredPosition({300, 300});
    EXPECT_EQ(HitNames({100, 100}), Names{});
    EXPECT_EQ(HitNames({300, 300}), (Names{"A"}));
    // One move costs one rebuild, made by the first query after it; the second query reuses the
    // table.
    EXPECT_EQ(caster.builds(), builds + 1);
}

}  // namespace
}  // namespace rf::engine::testing
