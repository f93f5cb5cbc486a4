/*
 * Feeds pointer, scroll and key input to the event system, runs event passes and compares the
 * exact order of the handler calls. Listener and Dragger append a line to a shared journal for
 * each event they receive, so one list shows the order across objects. Tests give the input first,
 * then call Pass, then read the journal with Take, which also empties it for the next stage.
 * Images without these components show how events move up to a parent, or that nobody receives
 * them. The last test steps the whole engine to place the event pass before component updates.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIFixture.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/PointerInputModule.h"

namespace rf::engine::testing {
namespace {

// Writes "<object>:<event>" for every event it gets.
class Listener : public Behaviour,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IScrollHandler,
                 public ISelectHandler,
                 public IDeselectHandler,
                 public IUpdateSelectedHandler,
                 public IMoveHandler,
                 public ISubmitHandler,
                 public ICancelHandler {
  public:
    // Keeps a reference, so the journal must outlive the component. Sharing one journal is what
    // makes the order between objects visible.
    explicit Listener(std::vector<std::string>& journal) : journal_(journal) {}
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    // The click count is part of the entry, so tests can tell a first click from a second one.
    void OnPointerClick(PointerEventData& e) override { Note("click" + std::to_string(e.clickCount)); }
    void OnScroll(PointerEventData& e) override {
        Note("scroll" + std::to_string(static_cast<int>(e.scrollDelta.y)));
    }
    void OnSelect(BaseEventData&) override { Note("select"); }
    void OnDeselect(BaseEventData&) override { Note("deselect"); }
    void OnUpdateSelected(BaseEventData&) override {
        // Off by default, so a selected object does not add entries to journals that are about
        // something else.
        if (noteUpdates) Note("update");
    }
    // Writes the direction as its enum number, so the expected text depends on the order of that
    // enum.
    void OnMove(AxisEventData& e) override { Note("move" + std::to_string(static_cast<int>(e.moveDir))); }
    void OnSubmit(BaseEventData&) override { Note("submit"); }
    void OnCancel(BaseEventData&) override { Note("cancel"); }
    bool noteUpdates = false;

  private:
    void Note(const std::string& what) { journal_.push_back(name() + ":" + what); }
    std::vector<std::string>& journal_;
};

// Kept apart from Listener so that an object can take drags, clicks or both. The drag entry holds
// the horizontal movement since the previous event.
class Dragger : public Behaviour,
                public IInitializePotentialDragHandler,
                public IBeginDragHandler,
                public IDragHandler,
                public IEndDragHandler,
                public IDropHandler {
  public:
    explicit Dragger(std::vector<std::string>& journal) : journal_(journal) {}
    void OnInitializePotentialDrag(PointerEventData&) override { Note("potential"); }
    void OnBeginDrag(PointerEventData&) override { Note("begin"); }
    void OnDrag(PointerEventData& e) override { Note("drag" + std::to_string(static_cast<int>(e.delta.x))); }
    void OnEndDrag(PointerEventData&) override { Note("end"); }
    void OnDrop(PointerEventData&) override { Note("drop"); }

  private:
    void Note(const std::string& what) { journal_.push_back(name() + ":" + what); }
    std::vector<std::string>& journal_;
};

class EventSystemTest : public UITest {
  protected:
    // Runs just the event pass, without a frame of the engine, so component updates cannot add to
    // the journal.
    void Pass() { UIRuntime::Get().RunEventPass(); }
    // Hands over the entries since the last call. The clear is needed because a vector that was
    // moved from is valid but has no guaranteed content.
    std::vector<std::string> Take() {
        auto out = std::move(journal);
        journal.clear();
        return out;
    }
    using Journal = std::vector<std::string>;
    std::vector<std::string> journal;
};

TEST_F(EventSystemTest, ClickGoesToTheNearestHandlerOnlyWhenReleasedOverWhatWasPressed) {
    Image* panel = MakeImage("Panel", nullptr, 200, 200, 200, 200);
    panel->gameObject()->AddComponent<Listener>(journal);
    // Lies over the middle of the panel, so the pointer at (200, 200) hits the icon first and the
    // events have to go up to the panel.
    Image* icon = MakeImage("Icon", panel->transform(), 100, 100, 50, 50);  // no handler of its own
    MakeImage("Other", nullptr, 600, 200, 100, 100)->gameObject()->AddComponent<Listener>(journal);
    (void)icon;

    events->PointerDown({200, 200});
    events->PointerUp({200, 200});
    Pass();
    EXPECT_EQ(Take(), (Journal{"Panel:enter", "Panel:down", "Panel:up", "Panel:click1"}));

    // Pressed on the panel, released over the other: up to the pressed, no click anywhere.
    events->PointerDown({200, 200});
    events->PointerUp({600, 200});
    Pass();
    // The release goes to the object that was pressed, even though the pointer has already left it
    // and entered the other one.
    EXPECT_EQ(Take(), (Journal{"Panel:down", "Panel:exit", "Other:enter", "Panel:up"}));

    // A second click soon after on the same object counts two.
    events->PointerDown({600, 200});
    events->PointerUp({600, 200});
    events->PointerDown({600, 200});
    events->PointerUp({600, 200});
    Pass();
    // The count begins at 1 here, so the earlier click on the panel does not carry over to another
    // object.
    EXPECT_EQ(Take(),
              (Journal{"Other:down", "Other:up", "Other:click1", "Other:down", "Other:up", "Other:click2"}));
}

TEST_F(EventSystemTest, EnterAndExitFollowTheHierarchyAndObjectsMovingUnderAStillPointer) {
    Image* panel = MakeImage("Panel", nullptr, 200, 200, 200, 200);
    panel->gameObject()->AddComponent<Listener>(journal);
    Image* child = MakeImage("Child", panel->transform(), 50, 50, 40, 40);  // 30..70 in the panel: 130..170
    child->gameObject()->AddComponent<Listener>(journal);

    // Inside the panel but outside the child, which covers 130 to 170 on both axes.
    events->PointerMove({250, 250});
    Pass();
    EXPECT_EQ(Take(), (Journal{"Panel:enter"}));
    events->PointerMove({150, 150});
    Pass();
    EXPECT_EQ(Take(), (Journal{"Child:enter"}));  // the panel is still entered
    events->PointerMove({250, 250});
    Pass();
    // Going back to the parent gives only an exit from the child. The panel was never left, so it
    // gets no second enter.
    EXPECT_EQ(Take(), (Journal{"Child:exit"}));
    // Nothing moves the pointer; the panel moves away from under it.
    dynamic_cast<RectTransform*>(panel->transform())->SetAnchoredPosition({900, 500});
    // The pass has to look again at what lies under the pointer even without new input. The panel
    // now covers 800 to 1000 across, far from the pointer at 250.
    Pass();
    EXPECT_EQ(Take(), (Journal{"Panel:exit"}));
    EXPECT_FALSE(events->IsPointerOverGameObject());
}

TEST_F(EventSystemTest, DragBeginsPastTheThresholdAndDropsOnWhatIsUnder) {
    Image* card = MakeImage("Card", nullptr, 100, 100, 100, 100);
    card->gameObject()->AddComponent<Dragger>(journal);
    card->gameObject()->AddComponent<Listener>(journal);
    Image* slot = MakeImage("Slot", nullptr, 400, 100, 100, 100);
    slot->gameObject()->AddComponent<Dragger>(journal);

    events->PointerDown({100, 100});
    events->PointerMove({105, 100});  // under the 10 pixel threshold
    Pass();
    // A press announces a possible drag at once, but five pixels of movement are not enough to
    // begin one.
    EXPECT_EQ(Take(), (Journal{"Card:enter", "Card:down", "Card:potential"}));
    // Twenty pixels from the press, so the drag begins. Its first delta is measured from the last
    // position and not from the press: 120 - 105 = 15, and then 400 - 120 = 280.
    events->PointerMove({120, 100});
    events->PointerMove({400, 100});
    events->PointerUp({400, 100});
    Pass();
    // The same object takes drag and click, so the press stays; it is released over the slot, so no click.
    EXPECT_EQ(Take(), (Journal{"Card:begin", "Card:drag15", "Card:exit", "Card:drag280", "Card:up",
                               "Slot:drop", "Card:end"}));
}

TEST_F(EventSystemTest, ScrollBubblesUpAndKeysGoThroughTheSelection) {
    Image* panel = MakeImage("Panel", nullptr, 200, 200, 200, 200);
    Listener* listener = panel->gameObject()->AddComponent<Listener>(journal);
    MakeImage("Icon", panel->transform(), 100, 100, 50, 50);
    // The icon under the pointer handles no scrolling, so the event goes up to the panel.
    events->Scroll({200, 200}, 3);
    Pass();
    EXPECT_EQ(Take(), (Journal{"Panel:enter", "Panel:scroll3"}));

    events->SetSelectedGameObject(panel->gameObject());
    listener->noteUpdates = true;
    events->Key(EKey::Left);
    events->Key(EKey::Enter);
    events->Key(EKey::Escape);
    Pass();
    // The keys reach the panel because it is selected, and the pointer plays no part in it. They
    // arrive in the order they were pressed, before the update of the selected object.
    EXPECT_EQ(Take(),
              (Journal{"Panel:select", "Panel:move0", "Panel:submit", "Panel:cancel", "Panel:update"}));
    listener->noteUpdates = false;

    // A press elsewhere deselects.
    MakeImage("Other", nullptr, 600, 600, 50, 50);
    Click({600, 600});
    // The new image has no handlers, so the journal shows only what the panel loses. The selection
    // is empty afterwards and does not move to the pressed image.
    EXPECT_EQ(Take(), (Journal{"Panel:exit", "Panel:deselect"}));
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, ExecuteByCodeReachesTheSameHandlers) {
    Image* panel = MakeImage("Panel", nullptr, 200, 200, 200, 200);
    panel->gameObject()->AddComponent<Listener>(journal);
    Image* icon = MakeImage("Icon", panel->transform(), 100, 100, 50, 50);
    PointerEventData data(events);
    // Returns the object that handled the event, here the parent, and not the one the search
    // started from.
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(icon->gameObject(), data, EEventTriggerType::PointerClick),
              panel->gameObject());
    EXPECT_TRUE(ExecuteEvents::Execute(panel->gameObject(), data, EEventTriggerType::Submit));
    BaseEventData plain(events);
    // A pointer event without pointer data sends nothing.
    EXPECT_FALSE(ExecuteEvents::Execute(panel->gameObject(), plain, EEventTriggerType::PointerDown));
    // The count is 0 because the data was made by hand and no press raised it. The refused pointer
    // event left no entry.
    EXPECT_EQ(Take(), (Journal{"Panel:click0", "Panel:submit"}));
    EXPECT_TRUE(ExecuteEvents::CanHandle(panel->gameObject(), EEventTriggerType::Move));
    // Looks only at the object itself. The icon's parent could handle the move, but that does not
    // count.
    EXPECT_FALSE(ExecuteEvents::CanHandle(icon->gameObject(), EEventTriggerType::Move));
}

TEST_F(EventSystemTest, TheEventPassRunsBeforeComponentUpdatesWithTheFeedersInput) {
    Image* button = MakeImage("Button", nullptr, 200, 200, 100, 100);
    button->gameObject()->AddComponent<Listener>(journal);
    auto* watcher = GameObject::Create("Watcher")->AddComponent<Recorder>(journal, "Watcher");
    // Uses up the first frame, and Take drops its entries, so that only the frames with the feeder
    // are examined.
    engine->Step();
    Take();
    int frame = 0;
    UIRuntime::Get().AddInputFeeder([&](EventSystem& es) {
        // The feeder was added after frame 1, so its second call falls in frame 3. That is why the
        // click is compared with the watcher's update of frame 3.
        if (++frame == 2) {
            es.PointerDown({200, 200});
            es.PointerUp({200, 200});
        }
    });
    (void)watcher;
    Steps(2);
    auto j = Take();
    auto click = std::find(j.begin(), j.end(), "Button:click1");
    auto update = std::find(j.begin(), j.end(), "Watcher:Update@3");
    // Both entries must exist before their positions are compared. A missing update would
    // otherwise be the end iterator and make the order check pass.
    ASSERT_NE(click, j.end());
    ASSERT_NE(update, j.end());
    EXPECT_LT(click, update);
}

}  // namespace
}  // namespace rf::engine::testing
