// The UI toolkit's faces driven from Lua as the game's scripts drive them: each test builds a small
// screen from a script, works it (through the real event system where a pointer is involved) and
// checks what the engine's components then hold.
#include <gtest/gtest.h>

#include "client/faces/bind.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIRuntime.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "support/FaceFixture.h"

namespace rf {
namespace {

using namespace engine;

class UIFace : public test::FaceFixture {
  protected:
    // Sets the resolution before the script makes the canvas, so that canvas units match pixels in
    // the points given to Click and in the expected corners. The names canvas, canvasObject and
    // Rect become script globals, and the tests' scripts rely on Rect to place their widgets.
    void SetUp() override {
        FaceFixture::SetUp();
        Screen::SetResolution(1280, 720);
        Bind({&faces::RegisterAll});
        // A root canvas at the reference resolution and an event system, made by the script as a
        // scene would be; Rect(name, parent, x, y, w, h) places a rectangle's centre at (x, y).
        Run(R"(
            canvasObject = GameObject.New("Canvas")
            canvasObject:AddComponent("RectTransform")
            canvas = canvasObject:AddComponent(Canvas)
            GameObject.New("EventSystem"):AddComponent(EventSystem)
            function Rect(name, parent, x, y, w, h)
                local g = GameObject.New(name)
                local r = g:AddComponent(RectTransform)
                r:SetParent(parent or canvasObject.transform, false)
                r.anchorMin = {x = 0, y = 0}
                r.anchorMax = {x = 0, y = 0}
                r.sizeDelta = {x = w, y = h}
                r.anchoredPosition = {x = x, y = y}
                return r
            end
        )");
    }
    // Gives null both when no object has the name and when its transform is of another kind, so a
    // test that dereferences the result directly needs an object made through the script's Rect.
    RectTransform* FindRect(const char* name) {
        GameObject* g = GameObject::Find(name);
        return g ? dynamic_cast<RectTransform*>(g->transform()) : nullptr;
    }
    // Press and release at a point, through the ray cast and the event pass.
    void Click(Vector2 at) {
        // A failed assertion leaves this helper but not the test that called it, so the test would
        // go on without a click.
        EventSystem* events = EventSystem::current();
        ASSERT_NE(events, nullptr);
        // Down and up go in at the same point, and a single event pass follows both.
        events->PointerDown(at);
        events->PointerUp(at);
        UIRuntime::Get().RunEventPass();
    }
};

// A child stretched over its parent is sized by its margins: 400 - 20 = 380 wide and 200 - 20 =
// 180 high. Once the panel is widened, the fill must answer with its new size within the same
// script.
TEST_F(UIFace, RectanglesLayOutFromAnchorsPivotsAndOffsets) {
    Run(R"(
        local panel = Rect("Panel", nil, 640, 360, 400, 200)
        assert(panel.rect.width == 400 and panel.rect.x == -200, "rect about the pivot")
        -- Stretched across the panel with a 10-unit margin, from the offsets.
        local fill = Rect("Fill", panel, 0, 0, 0, 0)
        fill.anchorMin = {x = 0, y = 0}
        fill.anchorMax = {x = 1, y = 1}
        fill.offsetMin = {x = 10, y = 10}
        fill.offsetMax = {x = -10, y = -10}
        assert(fill.rect.width == 380 and fill.rect.height == 180)
        -- The parent grows; the stretched child follows without being touched.
        panel:SetSizeWithCurrentAnchors(RectTransform.Axis.Horizontal, 600)
        assert(panel.sizeDelta.x == 600)
        corners = {}
        local back = fill:GetWorldCorners(corners)
        assert(#back == 4 and #corners == 4)
        panel.pivot = {x = 0, y = 0}
    )");
    RectTransform* fill = FindRect("Fill");
    ASSERT_NE(fill, nullptr);
    // The panel's new width of 600 less the two margins of 10.
    EXPECT_FLOAT_EQ(fill->rect().width, 580);
    // The pivot moved after the corners were taken, so the figures below still belong to a panel
    // centred on (640, 360). Its left edge is at 340 and the fill's at 350; its top is at 460 and
    // the fill's at 450.
    EXPECT_FLOAT_EQ(FindRect("Panel")->pivot().x, 0);
    // Lower-left and upper-right of the fill, in canvas units (one a pixel at the reference size).
    EXPECT_FLOAT_EQ(Eval<float>("corners[1].x"), 640 - 300 + 10);
    EXPECT_FLOAT_EQ(Eval<float>("corners[3].y"), 360 + 100 - 10);
}

// Follows one event with script listeners and a host listener on it together. Both kinds are
// called and counted through the same list, but are told apart when a script clears it.
TEST_F(UIFace, ButtonListenersFromLuaAnswerRealClicksAndComeOffByFunction) {
    Run(R"(
        local r = Rect("Ok", nil, 200, 200, 100, 50)
        r.gameObject:AddComponent(Image)
        button = r.gameObject:AddComponent(Button)
        clicks = {}
        function one() clicks[#clicks + 1] = "one" end
        function two() clicks[#clicks + 1] = "two" end
        button.onClick:AddListener(one)
        button.onClick:AddListener(one)  -- twice: called twice, as the toolkit does
        button.onClick:AddListener(two)
    )");
    auto* button = GameObject::Find("Ok")->GetComponent<Button>();
    int hostCalls = 0;
    button->onClick().AddListener([&] { ++hostCalls; });
    // The button is centred on (200, 200) and measures 100 by 50, so it covers 150 to 250 across
    // and 175 to 225 up. The point (500, 500) further down misses it.
    Click({200, 200});
    EXPECT_EQ(Eval<std::string>("table.concat(clicks, ',')"), "one,one,two");
    Click({500, 500});  // nothing there
    EXPECT_EQ(Eval<int>("#clicks"), 3);

    // Removing the function one takes out both of its registrations. The 2 that remain are the
    // function two and the host's listener, so the count a script sees includes the host's.
    Run(R"(
        clicks = {}
        button.onClick:RemoveListener(one)
        assert(button.onClick:GetListenerCount() == 2)
    )");
    Click({200, 200});
    EXPECT_EQ(Eval<std::string>("table.concat(clicks, ',')"), "two");
    // Scripts clear what scripts added; the host's listener stays.
    Run("button.onClick:RemoveAllListeners() clicks = {}");
    Click({200, 200});
    EXPECT_EQ(Eval<int>("#clicks"), 0);
    // Three clicks have landed on the button so far: one before the removal, one after it and one
    // after the clearing. The miss at (500, 500) added nothing.
    EXPECT_EQ(hostCalls, 3);
    // A script that clicks by hand goes through the same list.
    Run("button.onClick:Invoke()");
    EXPECT_EQ(hostCalls, 4);

    // An interactable false button takes no click.
    Run("button.interactable = false button.onClick:AddListener(one)");
    // The function one was added just before, so a click that got through would leave an entry in
    // clicks.
    Click({200, 200});
    EXPECT_EQ(Eval<int>("#clicks"), 0);

    // An event kept past its widget refuses.
    Run("kept = button.onClick");
    // The script's kept event outlives the button, and using it must raise a Lua error that says
    // why. The C++ button pointer is not used after this line either.
    GameObject::DestroyImmediate(GameObject::Find("Ok"));
    EXPECT_NE(ErrorOf("kept:AddListener(one)").find("object was destroyed"), std::string::npos);
}

// The widgets write their notes into one list, so the test checks which changes raise an event and
// also in what order. The listener on the first toggle is added after that toggle was turned on,
// so its first change leaves no note.
TEST_F(UIFace, WidgetValuesAndTheirEventsFromLua) {
    Run(R"(
        events = {}
        local function note(s) events[#events + 1] = s end
        -- Two toggles in a group: turning one on turns the other off.
        local group = Rect("Group", nil, 100, 600, 200, 100).gameObject:AddComponent(ToggleGroup)
        local a = Rect("A", nil, 50, 600, 50, 50).gameObject:AddComponent(Toggle)
        local b = Rect("B", nil, 150, 600, 50, 50).gameObject:AddComponent(Toggle)
        a.group = group
        b.group = group
        a.isOn = true
        a.onValueChanged:AddListener(function(on) note("a=" .. tostring(on)) end)
        b.isOn = true
        assert(not a.isOn and group:AnyTogglesOn())

        -- A whole-number slider clamps and rounds.
        local s = Rect("S", nil, 640, 100, 300, 20).gameObject:AddComponent(Slider)
        s.minValue = 0
        s.maxValue = 10
        s.wholeNumbers = true
        s.onValueChanged:AddListener(function(v) note("s=" .. v) end)
        s.value = 3.6
        s.value = 42
        s:SetValueWithoutNotify(2)

        -- A dropdown's options from strings and tables, its value and its clear.
        local d = Rect("D", nil, 640, 300, 200, 30).gameObject:AddComponent(Dropdown)
        d:AddOptions({"sword", {text = "spear"}})
        d:AddOptions({"bow"})
        assert(#d.options == 3 and d.options[2].text == "spear")
        d.onValueChanged:AddListener(function(v) note("d=" .. v) end)
        d.value = 2

        -- An input field's limit and its value-changed text.
        local f = Rect("F", nil, 640, 400, 200, 30).gameObject:AddComponent(InputField)
        f.characterLimit = 4
        f.onValueChanged:AddListener(function(t) note("f=" .. t) end)
        f.text = "abcdefg"
    )");
    // Turning the second toggle on gives a=false. The slider rounds 3.6 to 4 and clamps 42 to 10,
    // the dropdown reports its new index, and the text is cut to four letters before the event
    // goes out. Setting the slider to 2 without notice adds no entry.
    EXPECT_EQ(Eval<std::string>("table.concat(events, ' ')"), "a=false s=4 s=10 d=2 f=abcd");
    EXPECT_FALSE(GameObject::Find("A")->GetComponent<Toggle>()->isOn());
    EXPECT_TRUE(GameObject::Find("B")->GetComponent<Toggle>()->isOn());
    // The silent change did reach the slider, though no event told of it.
    EXPECT_FLOAT_EQ(GameObject::Find("S")->GetComponent<Slider>()->value(), 2);
    auto* dropdown = GameObject::Find("D")->GetComponent<Dropdown>();
    ASSERT_EQ(dropdown->options().size(), 3u);
    // Indices count from 0 here and in the dropdown's value, but from 1 in the script's options
    // table: d.options[2] is spear there, while index 2 is bow.
    EXPECT_EQ(dropdown->options()[2].text, "bow");
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(GameObject::Find("F")->GetComponent<InputField>()->text(), "abcd");
    Run("GameObject.Find('D'):GetComponent(Dropdown):ClearOptions()");
    EXPECT_TRUE(dropdown->options().empty());
}

// Builds a list whose height must come from its rows and reads it inside the same script, before a
// frame has run. The list starts 10 high, so the expected 150 cannot be left over from its
// creation.
TEST_F(UIFace, LayoutGroupsAndFittersRebuildWhenScriptsForceThem) {
    Run(R"(
        local list = Rect("List", nil, 640, 360, 200, 10)
        list.pivot = {x = 0.5, y = 1}
        local v = list.gameObject:AddComponent(VerticalLayoutGroup)
        v.spacing = 5
        v.padding = {left = 2, right = 2, top = 10, bottom = 10}
        v.childControlHeight = true
        v.childForceExpandHeight = false
        local fit = list.gameObject:AddComponent(ContentSizeFitter)
        fit.verticalFit = ContentSizeFitter.FitMode.PreferredSize
        for i = 1, 3 do
            local row = Rect("Row" .. i, list, 0, 0, 100, 10)
            row.gameObject:AddComponent(LayoutElement).preferredHeight = 40
        end
        LayoutRebuilder.ForceRebuildLayoutImmediate(list)
        listHeight = list.rect.height
    )");
    // 10 + 3 × 40 + 2 × 5 + 10, at once, without waiting for the frame's layout pass.
    EXPECT_FLOAT_EQ(Eval<float>("listHeight"), 150);
    // The row was made 10 high; 40 is the preferred height of its LayoutElement, which counts
    // because the group controls the heights of its children.
    EXPECT_FLOAT_EQ(FindRect("Row2")->rect().height, 40);
    EXPECT_EQ(Eval<int>("GameObject.Find('List'):GetComponent(VerticalLayoutGroup).padding.top"), 10);
}

// Sets picture properties from a script and reads them back from the C++ components, so a value
// lost or mixed up in the conversion shows here.
TEST_F(UIFace, PicturesCanvasGroupsAndTheEventSystemFromLua) {
    Run(R"(
        tex = Texture2D.New(4, 2)
        assert(tex.width == 4 and tex.format == "RGBA32")
        local sprite = Sprite.Create(tex, {x = 0, y = 0, width = 2, height = 2}, {x = 0.5, y = 0.5})
        local img = Rect("Icon", nil, 100, 100, 64, 64).gameObject:AddComponent(Image)
        img.sprite = sprite
        img.type = Image.Type.Filled
        img.fillAmount = 1.5
        img.color = {r = 1, g = 0, b = 0, a = 0.5}
        local raw = Rect("Photo", nil, 300, 100, 64, 64).gameObject:AddComponent(RawImage)
        raw.texture = tex
        raw.uvRect = {x = 0, y = 0, width = 0.5, height = 1}
        local group = GameObject.Find("Canvas"):AddComponent(CanvasGroup)
        group.alpha = 0.25
        group.interactable = false
        EventSystem.current:SetSelectedGameObject(img.gameObject)
    )");
    auto* image = GameObject::Find("Icon")->GetComponent<Image>();
    ASSERT_NE(image->sprite(), nullptr);
    // The script's table with x, y, width and height arrives as a Rect, here the left half of the
    // 4 by 2 texture.
    EXPECT_EQ(image->sprite()->rect(), (Rect{0, 0, 2, 2}));
    EXPECT_EQ(image->type(), EImageType::Filled);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1);  // clamped
    EXPECT_FLOAT_EQ(image->color().a, 0.5f);
    auto* raw = GameObject::Find("Photo")->GetComponent<RawImage>();
    ASSERT_NE(raw->texture(), nullptr);
    EXPECT_EQ(raw->texture(), image->sprite()->texture());  // one texture, shared
    EXPECT_FLOAT_EQ(raw->uvRect().width, 0.5f);
    auto* group = GameObject::Find("Canvas")->GetComponent<CanvasGroup>();
    EXPECT_FLOAT_EQ(group->alpha(), 0.25f);
    EXPECT_FALSE(group->interactable());
    // The selection is checked from both sides, as the same object in C++ and by its name in Lua.
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), image->gameObject());
    EXPECT_TRUE(Eval<bool>("EventSystem.current.currentSelectedGameObject.name == 'Icon'"));
    // A nil is a valid value and clears the picture, while the number 5 further down is refused
    // with an error that names the expected type.
    Run("GameObject.Find('Icon'):GetComponent(Image).sprite = nil");
    EXPECT_EQ(image->sprite(), nullptr);
    EXPECT_NE(ErrorOf("GameObject.Find('Icon'):GetComponent(Image).sprite = 5").find("Sprite expected"),
              std::string::npos);
}

}  // namespace
}  // namespace rf
