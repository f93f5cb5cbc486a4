/*
 * Drives the widgets with simulated pointer, key, text and wheel input and checks their state and
 * the callbacks they raise. Input waits in the event system until an event pass handles it in
 * order, so a test queues input, runs Pass() or Click(), and then looks at the result. Setters
 * called directly take effect without a pass. engine->Step() runs a whole frame where a test
 * depends on a component's start or on the destroys at the frame's end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace rf::engine::testing {
namespace {

class WidgetsTest : public UITest {
  protected:
    // Handles the input queued since the last pass; a check made before it would still see the old
    // state.
    void Pass() { UIRuntime::Get().RunEventPass(); }
    // Puts an Image on the object before the widget. The image gives the pointer something to hit,
    // and the widget uses it as its target graphic without being told. A null parent means the
    // canvas, and positions count from the parent's bottom-left corner.
    template <typename T>
    T* Widget(const std::string& name, float x, float y, float w, float h, Transform* parent = nullptr) {
        Image* image = MakeImage(name, parent, x, y, w, h);
        return image->gameObject()->AddComponent<T>();
    }
};

TEST_F(WidgetsTest, ButtonClicksTintsAndRespectsInteractability) {
    auto* button = Widget<Button>("OK", 200, 200, 100, 40);
    int clicks = 0;
    button->onClick().AddListener([&] { ++clicks; });
    Click({200, 200});
    EXPECT_EQ(clicks, 1);
    // Hovered (the pointer stays) and selected by the press.
    EXPECT_EQ(button->currentSelectionState(), ESelectionState::Selected);
    // Press and release go into separate passes here, since Click() does both in one and the
    // pressed state would be gone before it could be read.
    events->PointerDown({200, 200});
    Pass();
    EXPECT_EQ(button->currentSelectionState(), ESelectionState::Pressed);
    // The tint has its full value right after the pass, with no frames needed to fade in.
    EXPECT_EQ(button->targetGraphic()->tintColor(), button->colors().pressedColor);
    events->PointerUp({200, 200});
    Pass();
    EXPECT_EQ(clicks, 2);

    events->Key(EKey::Enter);  // submit on the selection
    Pass();
    EXPECT_EQ(clicks, 3);

    // A group that is not interactable disables the button while the button's own flag stays on.
    auto* group = button->gameObject()->AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    Click({200, 200});
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(button->currentSelectionState(), ESelectionState::Disabled);
    // The group is released before the button's own flag is cleared, so each of the two is shown
    // to stop clicks by itself.
    group->SetInteractable(true);
    button->SetInteractable(false);
    Click({200, 200});
    EXPECT_EQ(clicks, 3);
}

TEST_F(WidgetsTest, ArrowKeysNavigateToTheNearestSelectableInTheDirection) {
    auto* left = Widget<Button>("Left", 200, 300, 100, 40);
    auto* right = Widget<Button>("Right", 500, 300, 100, 40);
    auto* below = Widget<Button>("Below", 200, 100, 100, 40);
    auto* farRight = Widget<Button>("FarRight", 900, 300, 100, 40);
    (void)farRight;
    events->SetSelectedGameObject(left->gameObject());
    // Right and FarRight both lie in this direction, 300 and 700 away; the nearer one wins.
    events->Key(EKey::Right);
    Pass();
    EXPECT_EQ(events->currentSelectedGameObject(), right->gameObject());
    // Both keys are handled in one pass and in order: Left goes back to the first button, and Down
    // leads from there to Below.
    events->Key(EKey::Left);
    events->Key(EKey::Down);
    Pass();
    EXPECT_EQ(events->currentSelectedGameObject(), below->gameObject());
    Navigation explicitNav;
    explicitNav.mode = ENavigationMode::Explicit;
    // Up from Below would otherwise lead to Left, straight above it. Naming Right shows that the
    // explicit target takes precedence over the search by position.
    explicitNav.selectOnUp = Ref<Selectable>(right);
    below->SetNavigation(explicitNav);
    events->Key(EKey::Up);
    Pass();
    EXPECT_EQ(events->currentSelectedGameObject(), right->gameObject());
}

TEST_F(WidgetsTest, TogglesInAGroupKeepExactlyOneOn) {
    GameObject* groupObject = GameObject::Create("Group", canvasObject->transform());
    auto* group = groupObject->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        auto* t = Widget<Toggle>("T" + std::to_string(i), 100 + 200 * static_cast<float>(i), 100, 100, 40);
        t->SetGroup(group);
        // The index is captured by value because the loop variable changes and is gone when the
        // listener runs; the list is captured by reference so that the entries reach this test.
        t->onValueChanged().AddListener(
            [&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    engine->Step();  // the group's start turns the first on
    EXPECT_TRUE(toggles[0]->isOn());
    Click({300, 100});
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_FALSE(toggles[0]->isOn());
    Click({300, 100});  // clicking the one that is on leaves it on
    EXPECT_TRUE(toggles[1]->isOn());
    // The first entry comes from the group's start. On a switch the old toggle reports off before
    // the new one reports on, and the second click on the same toggle reports nothing.
    EXPECT_EQ(changes, (std::vector<std::string>{"0+", "0-", "1+"}));
    // With this set, the same click that had no effect before turns the toggle off and leaves the
    // group with none on.
    group->SetAllowSwitchOff(true);
    Click({300, 100});
    EXPECT_FALSE(toggles[1]->isOn());
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(WidgetsTest, SliderClampsRoundsAndFollowsThePointer) {
    auto* slider = Widget<Slider>("Slider", 640, 360, 400, 20);  // 440..840
    // Centred at (200, 10) in a slider of 400 × 20, the area covers it exactly, so the fill's
    // anchors are fractions of the slider's length.
    RectTransform* fillArea = MakeRect("FillArea", slider->transform(), 200, 10, 400, 20);
    // The size is zero because the slider shows its value by moving the fill's anchors.
    RectTransform* fill = MakeRect("Fill", fillArea, 0, 0, 0, 0);
    slider->SetFillRect(fill);
    slider->SetMinValue(0);
    slider->SetMaxValue(10);
    std::vector<float> values;
    slider->onValueChanged().AddListener([&](float v) { values.push_back(v); });
    slider->SetValue(25);
    // The range ends at 10, and the listener is told this clamped value, not the 25 passed in.
    EXPECT_EQ(slider->value(), 10);
    slider->SetWholeNumbers(true);
    slider->SetValue(3.4f);
    EXPECT_EQ(slider->value(), 3);
    // The fill ends at (3 - 0) / (10 - 0) of the area.
    EXPECT_NEAR(fill->anchorMax().x, 0.3f, 1e-5f);

    // (740 - 440) / 400 = 0.75, which is 7.5 in a range of 10 before rounding.
    events->PointerDown({740, 360});  // three quarters along
    Pass();
    EXPECT_EQ(slider->value(), 8);  // 7.5 rounds to 8
    // (540 - 440) / 400 = 0.25, or 2.5 before rounding.
    events->PointerMove({540, 360});
    events->PointerUp({540, 360});
    Pass();
    EXPECT_EQ(slider->value(), 3);  // 2.5 rounds to 3 (away from zero) — the drag follows at once
    // One entry for each change of value. Turning on whole numbers added none, since 10 was whole
    // already.
    EXPECT_EQ(values, (std::vector<float>{10, 3, 8, 3}));

    slider->SetDirection(ESliderDirection::RightToLeft);
    slider->SetValueWithoutNotify(2);
    // From right to left the fill is anchored at the far end, so the value moves its lower anchor:
    // 1 - 2 / 10 = 0.8.
    EXPECT_NEAR(fill->anchorMin().x, 0.8f, 1e-5f);
    // Neither the new direction nor the silent setter reached the listener.
    EXPECT_EQ(values.size(), 4u);
}

TEST_F(WidgetsTest, InputFieldFiltersTypingAndReportsEndOfEdit) {
    auto* field = Widget<InputField>("Name", 300, 300, 200, 40);
    GameObject* label = GameObject::Create("Text", field->transform());
    label->AddComponent<RectTransform>();
    Text* text = label->AddComponent<Text>();
    // The label lies on top of the field, so it must let the pointer through for a click to reach
    // the field.
    text->SetRaycastTarget(false);
    field->SetTextComponent(text);
    // The limit counts characters, not bytes: each of the two Chinese characters below takes three
    // bytes in UTF-8 but uses up one place.
    field->SetCharacterLimit(5);
    std::vector<std::string> changed, ended;
    field->onValueChanged().AddListener([&](const std::string& s) { changed.push_back(s); });
    field->onEndEdit().AddListener([&](const std::string& s) { ended.push_back(s); });

    events->TypeText("ignored");  // not selected yet
    // The text typed before this click is handled while nothing is selected, so it is dropped and
    // does not show up in the field.
    Click({300, 300});
    EXPECT_TRUE(field->isFocused());
    events->TypeText("俠客ab");
    // Four of the five places are taken, so just the c fits, and the backspace then removes it.
    events->TypeText("cdef");
    events->Key(EKey::Backspace);
    Pass();
    EXPECT_EQ(field->text(), "俠客ab");
    EXPECT_EQ(text->text(), "俠客ab");
    events->Key(EKey::Enter);
    Pass();
    EXPECT_FALSE(field->isFocused());
    // Each call to TypeText gives one entry with the text as it was accepted, and the backspace
    // gives another.
    EXPECT_EQ(changed, (std::vector<std::string>{"俠客ab", "俠客abc", "俠客ab"}));
    EXPECT_EQ(ended, (std::vector<std::string>{"俠客ab"}));

    // Escape puts back the text the edit started with.
    field->SetContentType(EContentType::IntegerNumber);
    // The new type filters the text already there, and none of its characters may appear in a
    // whole number.
    EXPECT_EQ(field->text(), "");
    field->SetText("-12");
    events->Key(EKey::Enter);  // submit on the selected field starts editing again
    // The x is refused, and so is a minus that is not at the front. The 3 and the 4 fill the limit
    // of five: -1234.
    events->TypeText("3x-4");
    Pass();
    EXPECT_EQ(field->text(), "-1234");
    events->Key(EKey::Escape);
    Pass();
    EXPECT_EQ(field->text(), "-12");
    // Leaving with Escape also reports the end of the edit, with the restored text.
    EXPECT_EQ(ended.back(), "-12");

    field->SetContentType(EContentType::Password);
    field->SetText("123");
    // The label shows one star for each of the three characters.
    EXPECT_EQ(text->text(), "***");
}

TEST_F(WidgetsTest, DropdownOpensAListFromItsTemplateAndDestroysItOnClose) {
    auto* dropdown = Widget<Dropdown>("Dropdown", 300, 600, 200, 40);
    GameObject* caption = GameObject::Create("Label", dropdown->transform());
    caption->AddComponent<RectTransform>();
    dropdown->SetCaptionText(caption->AddComponent<Text>());
    // Template: a panel below the dropdown holding an item toggle with its label.
    RectTransform* tmpl = MakeRect("Template", dropdown->transform(), 100, -100, 200, 150);
    tmpl->gameObject()->AddComponent<Image>();
    // The row is 30 high around y = 130, and this height is also the step between the rows of the
    // open list.
    auto* item = MakeRect("Item", tmpl, 100, 130, 200, 30)->gameObject()->AddComponent<Toggle>();
    item->gameObject()->AddComponent<Image>();
    GameObject* itemLabel = GameObject::Create("Item Label", item->transform());
    itemLabel->AddComponent<RectTransform>();
    Text* itemText = itemLabel->AddComponent<Text>();
    itemText->SetRaycastTarget(false);
    dropdown->SetItemText(itemText);
    dropdown->SetTemplate(tmpl);
    // The template is a pattern to copy from and stays hidden; opening the dropdown makes an
    // active copy.
    tmpl->gameObject()->SetActive(false);
    dropdown->AddOptions(std::vector<std::string>{"Easy", "Normal", "Hard"});
    // Adding options is enough to show the first one in the caption, as the value is 0.
    EXPECT_EQ(dynamic_cast<Text*>(caption->GetComponent<Text>())->text(), "Easy");
    std::vector<int> values;
    dropdown->onValueChanged().AddListener([&](int v) { values.push_back(v); });

    Click({300, 600});
    ASSERT_TRUE(dropdown->IsExpanded());
    GameObject* list = dropdown->dropdownList();
    // Rows are named after their index and option text, counted from 0.
    Transform* third = list->transform()->Find("Item 2: Hard");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->Find("Item Label")->gameObject()->GetComponent<Text>()->text(), "Hard");
    // The copied list still holds the pattern row, switched off so that it does not show beside
    // the real rows.
    EXPECT_FALSE(list->transform()->Find("Item")->gameObject()->activeSelf());
    // The value is 0, so the row for option 2 must not be marked.
    EXPECT_TRUE(third->gameObject()->GetComponent<Toggle>()->isOn() == false);
    // The item rows go down from the template's item: rows at 130, 100, 70 in the list.
    auto corners = dynamic_cast<RectTransform*>(third)->GetWorldCorners();
    // Worked out: the dropdown's bottom left is (200, 580), so the list is centred at (300, 480)
    // with its bottom left at (200, 405). The third row at (100, 70) in it is centred at (300,
    // 475).
    Vector2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    Click(centre);
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(values, std::vector<int>{2});
    EXPECT_FALSE(dropdown->IsExpanded());
    // The list counts as closed at once, but its object lives until the end of the frame. A Ref
    // can tell that the object is gone, where reading through the raw pointer after the step would
    // not be valid.
    Ref<GameObject> listRef(list);
    engine->Step();  // destroyed with the frame's destroys
    EXPECT_TRUE(listRef.IsGone());

    // A click outside the open list lands on the blocker and closes it without a change.
    Click({300, 600});
    ASSERT_TRUE(dropdown->IsExpanded());
    Click({1200, 50});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(values, std::vector<int>{2});

    // A template without an item toggle is refused with a reason.
    GameObject::DestroyImmediate(item->gameObject());
    // The template is checked when the dropdown opens, so the click meets one that has just lost
    // its toggle; the list stays shut and the log tells why.
    Click({300, 600});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_TRUE(log->Contains("The dropdown template is not valid"));
}

TEST_F(WidgetsTest, ScrollRectPositionsItsContentAndScrollsWithinBounds) {
    RectTransform* view = MakeRect("View", canvasObject->transform(), 300, 300, 200, 200);
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    // The view needs a graphic of its own so that the wheel at (300, 300) finds something to hit.
    view->gameObject()->AddComponent<Image>();
    GameObject* contentObject = GameObject::Create("Content", view);
    auto* content = contentObject->AddComponent<RectTransform>();
    // Anchors and pivot lie on the view's top edge, so the content's y is the distance it has been
    // pushed up: 0 shows the top, and 1000 - 200 = 800 shows the bottom.
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0, 1});
    content->SetSizeDelta({0, 1000});
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    scroll->SetMovementType(EMovementType::Clamped);
    std::vector<float> positions;
    scroll->onValueChanged().AddListener([&](Vector2 v) { positions.push_back(v.y); });

    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f);  // top shows
    scroll->SetVerticalNormalizedPosition(0);
    // The normalized position runs the other way from y: y = (1 - position) × 800, so 0 gives 800
    // and 0.5 gives 400.
    EXPECT_NEAR(content->anchoredPosition().y, 800, 1e-3f);
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(content->anchoredPosition().y, 400, 1e-3f);

    scroll->SetScrollSensitivity(100);
    // One notch moves the content by the sensitivity: 400 - 100 = 300.
    events->Scroll({300, 300}, 1);  // wheel up: towards the top
    Pass();
    EXPECT_NEAR(content->anchoredPosition().y, 300, 1e-3f);
    // Ten notches would move it by 1000, but just 300 are left.
    events->Scroll({300, 300}, 10);
    Pass();
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);  // clamped at the top
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f);
    EXPECT_FALSE(positions.empty());
}

TEST_F(WidgetsTest, InstantiateCopiesATreeAndPointsInnerReferencesAtTheCopies) {
    auto* toggle = Widget<Toggle>("Toggle", 100, 100, 50, 50);
    Image* check = MakeImage("Check", toggle->transform(), 25, 25, 20, 20);
    // The check mark lies inside the tree to be copied, so the copy has to refer to its own check
    // mark and not to this one.
    toggle->SetGraphic(check);
    toggle->SetIsOn(true);
    int heard = 0;
    // Added after the toggle was turned on, so the count starts at 0 with that change left out.
    toggle->onValueChanged().AddListener([&](bool) { ++heard; });
    GameObject* copy = GameObject::Instantiate(toggle->gameObject(), canvasObject->transform());
    auto* copied = copy->GetComponent<Toggle>();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->isOn());
    EXPECT_EQ(copied->graphic(), copy->transform()->Find("Check")->gameObject()->GetComponent<Image>());
    // The target graphic is on the copied object itself, and this reference too must lead to the
    // copy's own image.
    EXPECT_EQ(copied->targetGraphic(), copy->GetComponent<Image>());
    EXPECT_TRUE(copied->isActiveAndEnabled());
    auto* rect = dynamic_cast<RectTransform*>(copy->transform());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->sizeDelta(), (Vector2{50, 50}));
    // This changes the copy's value, which would raise the count if the listener had been copied
    // along.
    copied->SetIsOn(false);
    EXPECT_EQ(heard, 0);  // listeners stay with the original
}

}  // namespace
}  // namespace rf::engine::testing
