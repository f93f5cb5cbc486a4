#pragma once
// A choice among options (a text and an optional sprite each). The caption shows the chosen option.
// Clicking or submitting opens the option list: a copy of the template (an inactive object holding a
// toggle as the item, with the item text and image inside it) with one item per option, drawn over
// everything (its own canvas sort order) with a full-screen blocker behind it that closes the list when
// clicked. Choosing an item sets the value and closes the list; cancel closes it too. The list is
// destroyed when it closes.
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Sprite.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Signal.h"

namespace rf::engine {

class Image;
class Text;
class Toggle;

struct OptionData {
    std::string text;
    std::shared_ptr<Sprite> image;
};

class Dropdown : public Selectable,
                 public IPointerClickHandler,
                 public ISubmitHandler,
                 public ICancelHandler {
  public:
    // The option list draws at this sort order, the blocker just below it.
    static constexpr int LIST_SORTING_ORDER = 30000;

    Dropdown() = default;
    const char* KindName() const override { return "Dropdown"; }
    void DumpState(nlohmann::json& out) const override;
    std::unique_ptr<Component> Clone() const override;
    void RemapReferences(const CloneMap& map) override;

    RectTransform* templateRect() const { return template_.Get(); }
    void SetTemplate(RectTransform* value) { template_ = Ref<RectTransform>(value); }
    Text* captionText() const { return captionText_.Get(); }
    void SetCaptionText(Text* value);
    Image* captionImage() const { return captionImage_.Get(); }
    void SetCaptionImage(Image* value);
    Text* itemText() const { return itemText_.Get(); }
    void SetItemText(Text* value) { itemText_ = Ref<Text>(value); }
    Image* itemImage() const { return itemImage_.Get(); }
    void SetItemImage(Image* value) { itemImage_ = Ref<Image>(value); }

    const std::vector<OptionData>& options() const { return options_; }
    void SetOptions(std::vector<OptionData> value);
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& more);
    void ClearOptions();

    int value() const { return value_; }
    // Clamped to the options; a change calls on-value-changed.
    void SetValue(int value) { Set(value, true); }
    void SetValueWithoutNotify(int value) { Set(value, false); }
    void RefreshShownValue();
    Signal<int>& onValueChanged() { return onValueChanged_; }

    void Show();
    void Hide();
    bool IsExpanded() const { return list_.Get() != nullptr; }
    // The open list and its blocker (null when closed).
    GameObject* dropdownList() const { return list_.Get(); }
    GameObject* blocker() const { return blocker_.Get(); }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    void OnCancel(BaseEventData& eventData) override;

  protected:
    Dropdown(const Dropdown& other);
    void OnDisable() override;

    // The steps of opening and closing, for widgets built on this one.
    virtual GameObject* CreateDropdownList(GameObject* templateObject);
    virtual void DestroyDropdownList(GameObject* list);
    virtual GameObject* CreateBlocker(GameObject* rootCanvas);
    virtual void DestroyBlocker(GameObject* blocker);

  private:
    void Set(int value, bool notify);
    void OnSelectItem(int index);
    // The template's item toggle, or null (with the reason logged) when the template cannot serve.
    Toggle* ValidateTemplate();

    Ref<RectTransform> template_;
    Ref<Text> captionText_;
    Ref<Image> captionImage_;
    Ref<Text> itemText_;
    Ref<Image> itemImage_;
    std::vector<OptionData> options_;
    int value_ = 0;
    Signal<int> onValueChanged_;
    Ref<GameObject> list_;
    Ref<GameObject> blocker_;
};

}  // namespace rf::engine
