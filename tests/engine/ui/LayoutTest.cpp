/*
 * Checks where layout groups put their children and when that happens. Some tests rebuild one root
 * at once with ForceRebuildLayoutImmediate; others leave the change queued and let a layout pass
 * pick it up, run directly or as part of engine->Step(). Positions are read by mapping a child's
 * world corners into its parent's space, so the expected numbers are measured from the parent's
 * pivot and y grows upwards.
 */
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace rf::engine::testing {
namespace {

class LayoutTest : public UITest {
  protected:
    // Left edge and width of a child in its parent's space (parent pivot at the centre).
    static Rect InParent(RectTransform* child) {
        // Corner 0 is the bottom left and corner 2 the top right, so their difference is the size.
        // This holds while the child is not rotated against its parent.
        auto corners = child->GetWorldCorners();
        Vector3 a = child->parent()->InverseTransformPoint(corners[0]);
        Vector3 b = child->parent()->InverseTransformPoint(corners[2]);
        return Rect(a.x, a.y, b.x - a.x, b.y - a.y);
    }
    // The 10 × 10 size and the position are placeholders that the parent's group overwrites; the
    // LayoutElement supplies the sizes the group works with. With the default flexW of -1 the
    // child claims no spare width.
    RectTransform* Child(RectTransform* parent, const std::string& name, float prefW, float prefH,
                         float flexW = -1) {
        RectTransform* r = MakeRect(name, parent, 0, 0, 10, 10);
        auto* e = r->gameObject()->AddComponent<LayoutElement>();
        e->SetPreferredWidth(prefW);
        e->SetPreferredHeight(prefH);
        e->SetFlexibleWidth(flexW);
        return r;
    }
    std::vector<std::string> journal_;
    std::vector<float> widthsDuringUpdates;
};

TEST_F(LayoutTest, HorizontalGroupSharesSpaceByPreferredAndFlexibleSizes) {
    RectTransform* row = MakeRect("Row", canvasObject->transform(), 640, 360, 400, 100);
    auto* group = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    group->SetPadding({10, 10, 5, 5});
    group->SetSpacing(20);
    // With force-expand off, spare width goes to children with a flexible width, here B alone.
    group->SetChildForceExpandWidth(false);
    RectTransform* a = Child(row, "A", 100, 30);
    RectTransform* b = Child(row, "B", 50, 30, 1);
    RectTransform* c = Child(row, "C", 50, 30);
    LayoutRebuilder::ForceRebuildLayoutImmediate(row);
    // 380 inside, 40 spacing, 200 preferred: B takes the 140 left over.
    ExpectRect(InParent(a), {-190, -45, 100, 90});
    // B starts after the padding, A and one gap: -200 + 10 + 100 + 20 = -70. Its width is 50 + 140
    // = 190, which puts C at -70 + 190 + 20 = 140. The height is 100 less 5 + 5 of padding, not
    // the preferred 30.
    ExpectRect(InParent(b), {-70, -45, 190, 90});
    ExpectRect(InParent(c), {140, -45, 50, 90});
    // The 140 that B gained is not part of the preferred width, which stays 260.
    EXPECT_NEAR(group->preferredWidth(), 10 + 100 + 20 + 50 + 20 + 50 + 10, 1e-3f);

    // An ignored or inactive child takes no place; the others close up.
    b->gameObject()->GetComponent<LayoutElement>()->SetIgnoreLayout(true);
    LayoutRebuilder::ForceRebuildLayoutImmediate(row);
    // B's gap goes with it: a single spacing of 20 is left between A and C.
    EXPECT_NEAR(InParent(c).x, -190 + 100 + 20, 1e-3f);
    a->gameObject()->SetActive(false);
    LayoutRebuilder::ForceRebuildLayoutImmediate(row);
    EXPECT_NEAR(InParent(c).x, -190, 1e-3f);
    // Centred alignment with no flexible child pushes the block to the middle.
    group->SetChildAlignment(ETextAnchor::MiddleCenter);
    LayoutRebuilder::ForceRebuildLayoutImmediate(row);
    // C is 50 wide in 380, so half of the spare 330 goes on its left: -190 + 165 = -25.
    EXPECT_NEAR(InParent(c).x, -25, 1e-3f);
}

TEST_F(LayoutTest, VerticalGroupWithAFitterGrowsToItsTexts) {
    RectTransform* column = MakeRect("Column", canvasObject->transform(), 640, 360, 300, 10);
    // With the pivot on the top edge, y = 0 stays at the top whatever height the fitter sets, and
    // the lines lie at negative y.
    column->SetPivot({0.5f, 1});
    auto* group = column->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->SetSpacing(4);
    group->SetChildForceExpandHeight(false);
    auto* fitter = column->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->SetVerticalFit(EFitMode::PreferredSize);
    std::vector<Text*> texts;
    for (int i = 0; i < 3; ++i) {
        GameObject* g = GameObject::Create("Line" + std::to_string(i), column);
        g->AddComponent<RectTransform>();
        Text* t = g->AddComponent<Text>();
        t->SetFontSize(20);
        t->SetText(i == 1 ? "two\nlines" : "one line");
        texts.push_back(t);
    }
    // The pass handles what the new components queued; the column's starting height of 10 gives
    // way to the sum of its texts and gaps.
    UIRuntime::Get().RunLayoutPass();
    EXPECT_NEAR(column->rect().height, 20 + 4 + 40 + 4 + 20, 1e-3f);
    auto* second = dynamic_cast<RectTransform*>(texts[1]->transform());
    EXPECT_NEAR(InParent(second).y, -24 - 40, 1e-3f);  // below the first line and the spacing
    EXPECT_NEAR(second->rect().width, 300, 1e-3f);     // children fill the width

    // A changed text re-lays at the next layout pass, not before.
    texts[2]->SetText("a\nb\nc");
    EXPECT_NEAR(column->rect().height, 88, 1e-3f);
    UIRuntime::Get().RunLayoutPass();
    // The third text now has three lines of 20: 20 + 4 + 40 + 4 + 60 = 128.
    EXPECT_NEAR(column->rect().height, 128, 1e-3f);
}

TEST_F(LayoutTest, LayoutsRebuildOncePerFrameAfterTheUpdates) {
    RectTransform* row = MakeRect("Row", canvasObject->transform(), 640, 360, 400, 100);
    row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    RectTransform* a = Child(row, "A", 100, 30);
    // Settles the layouts queued by the setup, so that the count taken next covers just the two
    // frames under test.
    engine->Step();
    LayoutRebuilder& layout = UIRuntime::Get().Layout();
    auto before = layout.rebuilds();
    auto* script = GameObject::Create("Script")->AddComponent<Recorder>(journal_, "Script");
    // The lambda holds this test's locals by reference, so it may run only while the test body
    // does.
    script->onUpdate = [&] {
        // Many changes in one update; the width is read back before the frame's layout pass.
        for (int i = 0; i < 5; ++i)
            a->gameObject()->GetComponent<LayoutElement>()->SetPreferredWidth(50.0f + i);
        // The frame count keeps the names apart, and the added child changes the row in each of
        // the two frames.
        Child(row, "B" + std::to_string(Time::frameCount()), 20, 20);
        widthsDuringUpdates.push_back(a->rect().width);
    };
    float widthBefore = a->rect().width;
    engine->Step();
    float widthAfterFirst = a->rect().width;
    engine->Step();
    // One rebuild a frame however many changes; the scripts read last frame's layout until then.
    EXPECT_EQ(layout.rebuilds(), before + 2);
    ASSERT_EQ(widthsDuringUpdates.size(), 2u);
    EXPECT_NEAR(widthsDuringUpdates[0], widthBefore, 1e-3f);
    EXPECT_NEAR(widthsDuringUpdates[1], widthAfterFirst, 1e-3f);
    // Without a real change of width the two checks above would pass even if the layout ran in the
    // middle of an update.
    EXPECT_NE(widthAfterFirst, widthBefore);
    EXPECT_EQ(layout.QueuedCount(), 0u);
}

TEST_F(LayoutTest, GridPlacesCellsFromItsStartCorner) {
    RectTransform* grid = MakeRect("Grid", canvasObject->transform(), 640, 360, 330, 400);
    auto* layout = grid->gameObject()->AddComponent<GridLayoutGroup>();
    layout->SetCellSize({100, 50});
    layout->SetSpacing({10, 10});
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(MakeRect("C" + std::to_string(i), grid, 0, 0, 1, 1));
    LayoutRebuilder::ForceRebuildLayoutImmediate(grid);
    // Three fit in a row of 330: (100 + 10) × 3 - 10 = 320.
    ExpectRect(InParent(cells[0]), {-165, 150, 100, 50});
    ExpectRect(InParent(cells[2]), {55, 150, 100, 50});
    // The fourth cell wraps to the second row, one cell and one gap lower: 150 - 60 = 90.
    ExpectRect(InParent(cells[3]), {-165, 90, 100, 50});
    layout->SetStartCorner(EGridCorner::UpperRight);
    layout->SetConstraint(EGridConstraint::FixedColumnCount);
    layout->SetConstraintCount(2);
    LayoutRebuilder::ForceRebuildLayoutImmediate(grid);
    // Two columns take 210 and still sit at the left of the grid, from -165 to 45. Starting from
    // the right puts cell 0 in the second column and cell 1 in the first.
    EXPECT_NEAR(InParent(cells[0]).x, -165 + 110, 1e-3f);
    EXPECT_NEAR(InParent(cells[1]).x, -165, 1e-3f);
    // Cell 4 opens the third row, two steps of 60 below the first.
    EXPECT_NEAR(InParent(cells[4]).y, 150 - 120, 1e-3f);
    EXPECT_NEAR(layout->preferredHeight(), 50 * 3 + 20, 1e-3f);
}

}  // namespace
}  // namespace rf::engine::testing
