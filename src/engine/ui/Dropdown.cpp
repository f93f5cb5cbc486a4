/*
 * Keeps a chosen index into a list of options and builds the pop-up list on demand. Show checks
 * the template, copies it, fills one item per option and puts a click-catching blocker under the
 * root canvas; Hide destroys both. The references to the item's text and image point into the
 * template, so their counterparts in each copy are found again by name path. A picked item goes
 * through OnSelectItem, which sets the value before it closes the list. An open list is recognised
 * by list_ being non-null.
 */
#include "engine/ui/Dropdown.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "engine/CloneMap.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIRuntime.h"

namespace rf::engine {
namespace {

// The names from below `from` down to `to` ("Viewport/Content/Item"); empty when to is from itself,
// and false when to is not inside from.
bool RelativePath(const Transform* from, const Transform* to, std::string& path) {
    // Walks up from `to` and puts each name in front, so the path grows as "Item", "Content/Item",
    // "Viewport/Content/Item" until `from` is met. When false is returned, path holds the names up
    // to the root and must not be used.
    path.clear();
    for (const Transform* t = to; t; t = t->parent()) {
        if (t == from) return true;
        path = path.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + path;
    }
    return false;
}

Transform* FindRelative(Transform* from, const std::string& path) {
    return path.empty() ? from : from->Find(path);
}

}  // namespace

// The change listeners, the open list and the blocker are left out on purpose: a clone starts
// closed and without listeners, and closing it cannot destroy the original's list.
Dropdown::Dropdown(const Dropdown& other)
    : Selectable(other),
      template_(other.template_),
      captionText_(other.captionText_),
      captionImage_(other.captionImage_),
      itemText_(other.itemText_),
      itemImage_(other.itemImage_),
      options_(other.options_),
      value_(other.value_) {}

std::unique_ptr<Component> Dropdown::Clone() const {
    return std::unique_ptr<Component>(new Dropdown(*this));
}

// The copy constructor leaves these references pointing at the original's objects. Passing them
// through the map lets a dropdown cloned together with its template and caption use the cloned
// ones. A new reference member needs a line here and in the copy constructor.
void Dropdown::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    template_ = map.Remap(template_);
    captionText_ = map.Remap(captionText_);
    captionImage_ = map.Remap(captionImage_);
    itemText_ = map.Remap(itemText_);
    itemImage_ = map.Remap(itemImage_);
}

void Dropdown::DumpState(nlohmann::json& out) const {
    Selectable::DumpState(out);
    out["value"] = value_;
    nlohmann::json texts = nlohmann::json::array();
    for (auto& o : options_) texts.push_back(o.text);
    out["options"] = std::move(texts);
    out["expanded"] = IsExpanded();
}

void Dropdown::SetCaptionText(Text* value) {
    captionText_ = Ref<Text>(value);
    RefreshShownValue();
}

void Dropdown::SetCaptionImage(Image* value) {
    captionImage_ = Ref<Image>(value);
    RefreshShownValue();
}

void Dropdown::SetOptions(std::vector<OptionData> value) {
    options_ = std::move(value);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (auto& t : texts) options_.push_back({t, nullptr});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& more) {
    options_.insert(options_.end(), more.begin(), more.end());
    RefreshShownValue();
}

// Writes value_ directly, because Set returns at once when there are no options. Listeners are not
// told of this reset.
void Dropdown::ClearOptions() {
    options_.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::Set(int value, bool notify) {
    if (options_.empty()) return;
    // With three options, 7 becomes 2 and -1 becomes 0. The empty list has to be ruled out first,
    // since std::clamp needs a lower bound that is not above the upper one.
    value = std::clamp(value, 0, static_cast<int>(options_.size()) - 1);
    if (value == value_) return;
    value_ = value;
    // The caption is updated before listeners run, so a listener sees the new text already in
    // place.
    RefreshShownValue();
    if (notify) onValueChanged_.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
    // Stays null when value_ lies outside the options, as with an empty list; the caption text is
    // then emptied and the image switched off.
    const OptionData* option = nullptr;
    if (value_ >= 0 && value_ < static_cast<int>(options_.size()))
        option = &options_[static_cast<std::size_t>(value_)];
    if (Text* caption = captionText_.Get()) caption->SetText(option ? option->text : std::string());
    if (Image* image = captionImage_.Get()) {
        image->SetSprite(option ? option->image : nullptr);
        // An option without a sprite disables the image rather than leaving it enabled with
        // nothing to show.
        image->SetEnabled(option && option->image);
    }
}

Toggle* Dropdown::ValidateTemplate() {
    RectTransform* tmpl = template_.Get();
    if (!tmpl) {
        Log::Error(
            "The dropdown template is not assigned. The template needs to be assigned and must have a "
            "child GameObject with a Toggle component serving as the item.");
        return nullptr;
    }
    Toggle* item = tmpl->gameObject()->GetComponentInChildren<Toggle>(true);
    std::string path;
    // A toggle on the template root does not count: the item must sit below the root, so that its
    // copies get a parent inside the list.
    if (!item || item->gameObject() == tmpl->gameObject()) {
        Log::Error(
            "The dropdown template is not valid. The template must have a child GameObject with a "
            "Toggle component serving as the item.");
        return nullptr;
    }
    // The path is only scratch space here; what matters is whether the text lies on or under the
    // item, because Show can find it in the copies only then.
    if (Text* text = itemText_.Get(); text && !RelativePath(item->transform(), text->transform(), path)) {
        Log::Error(
            "The dropdown template is not valid. The Item Text must be on the item GameObject or "
            "children of it.");
        return nullptr;
    }
    if (Image* image = itemImage_.Get();
        image && !RelativePath(item->transform(), image->transform(), path)) {
        Log::Error(
            "The dropdown template is not valid. The Item Image must be on the item GameObject or "
            "children of it.");
        return nullptr;
    }
    return item;
}

void Dropdown::Show() {
    // A second click or submit while the list is open does nothing, so at most one list and one
    // blocker exist per dropdown.
    if (!isActiveAndEnabled() || !IsInteractable() || IsExpanded()) return;
    Toggle* templateItem = ValidateTemplate();
    if (!templateItem) return;
    RectTransform* tmpl = template_.Get();
    Canvas* root = Canvas::FindFor(gameObject());
    if (!root) {
        Log::Error("A dropdown list needs a canvas above the dropdown");
        return;
    }
    // The blocker is placed under the outermost canvas so that it covers the whole of it, not just
    // a nested canvas holding the dropdown.
    root = root->rootCanvas();

    // Measured on the template, to be looked up later in the copies. The text and image paths
    // start at the item, so renaming each item to "Item 0: ..." does not break them.
    std::string itemPath, textPath, imagePath;
    RelativePath(tmpl, templateItem->transform(), itemPath);
    if (Text* t = itemText_.Get()) RelativePath(templateItem->transform(), t->transform(), textPath);
    if (Image* i = itemImage_.Get()) RelativePath(templateItem->transform(), i->transform(), imagePath);

    GameObject* list = CreateDropdownList(tmpl->gameObject());
    if (!list) return;
    list->SetName("Dropdown List");
    // From here on IsExpanded is true, so the failure exit below has to clear list_ again or the
    // dropdown could not be opened any more.
    list_ = Ref<GameObject>(list);
    Canvas* listCanvas = list->GetComponent<Canvas>();
    if (!listCanvas) listCanvas = list->AddComponent<Canvas>();
    listCanvas->SetOverrideSorting(true);
    listCanvas->SetSortingOrder(LIST_SORTING_ORDER);

    Transform* itemTransform = FindRelative(list->transform(), itemPath);
    auto* itemRect = dynamic_cast<RectTransform*>(itemTransform);
    if (!itemRect) {
        Log::Error("The dropdown template's item is not a UI rectangle");
        DestroyDropdownList(list);
        list_ = nullptr;
        return;
    }
    GameObject* itemObject = itemRect->gameObject();
    Transform* content = itemRect->parent();
    float itemHeight = itemRect->rect().height;
    Vector2 firstPosition = itemRect->anchoredPosition();
    // The item inside the list serves as the pattern: it is active while it is copied and switched
    // off after the loop, leaving only the copies visible.
    itemObject->SetActive(true);
    for (std::size_t i = 0; i < options_.size(); ++i) {
        const OptionData& option = options_[i];
        GameObject* item = UIRuntime::Get().Instantiate(itemObject, content);
        item->SetName("Item " + std::to_string(i) + ": " + option.text);
        if (auto* rect = dynamic_cast<RectTransform*>(item->transform()))
            rect->SetAnchoredPosition(
                {firstPosition.x, firstPosition.y - itemHeight * static_cast<float>(i)});
        // An empty path stands for the item itself, so an unset itemText_ is checked first;
        // otherwise a text on the item would be overwritten. The image below follows the same
        // rule.
        if (Transform* t = itemText_.Get() ? FindRelative(item->transform(), textPath) : nullptr)
            if (Text* text = t->gameObject()->GetComponent<Text>()) text->SetText(option.text);
        if (Transform* t = itemImage_.Get() ? FindRelative(item->transform(), imagePath) : nullptr)
            if (Image* image = t->gameObject()->GetComponent<Image>()) {
                image->SetSprite(option.image);
                image->SetEnabled(option.image != nullptr);
            }
        Toggle* toggle = item->GetComponent<Toggle>();
        // Marks the current choice without notifying, since building the list is not a user's
        // pick.
        toggle->SetIsOnWithoutNotify(static_cast<int>(i) == value_);
        int index = static_cast<int>(i);
        Ref<Dropdown> self(this);
        // The new state is ignored, so switching off the item that is already chosen also closes
        // the list; Set then finds no change and raises no event. The Ref is captured instead of a
        // bare pointer because the list may outlive the dropdown.
        toggle->onValueChanged().AddListener([self, index](bool) {
            if (Dropdown* d = self.Get()) d->OnSelectItem(index);
        });
    }
    itemObject->SetActive(false);
    if (auto* contentRect = dynamic_cast<RectTransform*>(content)) {
        Vector2 size = contentRect->sizeDelta();
        // Only the height is replaced; three items of 20 give 60. With no options it becomes 0.
        size.y = itemHeight * static_cast<float>(options_.size());
        contentRect->SetSizeDelta(size);
    }
    blocker_ = Ref<GameObject>(CreateBlocker(root->gameObject()));
}

GameObject* Dropdown::CreateDropdownList(GameObject* templateObject) {
    // The copy shares the template's parent, so its anchors and position mean the same as they do
    // for the template.
    GameObject* list = UIRuntime::Get().Instantiate(templateObject, templateObject->transform()->parent());
    if (list) list->SetActive(true);
    return list;
}

void Dropdown::DestroyDropdownList(GameObject* list) {
    GameObject::Destroy(list);
    // Gone for the ray cast at once, though the object itself waits for the end of the frame.
    UIRuntime::InvalidateCurrent();
}

GameObject* Dropdown::CreateBlocker(GameObject* rootCanvas) {
    GameObject* blocker = GameObject::Create("Blocker", rootCanvas->transform());
    auto* rect = blocker->AddComponent<RectTransform>();
    // Anchors at opposite corners with a zero size delta stretch the rectangle over its whole
    // parent.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetSizeDelta({0, 0});
    rect->SetAnchoredPosition({0, 0});
    auto* canvas = blocker->AddComponent<Canvas>();
    canvas->SetOverrideSorting(true);
    // Sorted at 29999, one below the list at 30000: clicks on items reach the list, clicks
    // elsewhere land here.
    canvas->SetSortingOrder(LIST_SORTING_ORDER - 1);
    auto* image = blocker->AddComponent<Image>();
    // Fully transparent, yet still a graphic that the ray cast can hit, which the button needs to
    // be clicked.
    image->SetColor({0, 0, 0, 0});
    auto* button = blocker->AddComponent<Button>();
    Ref<Dropdown> self(this);
    button->onClick().AddListener([self] {
        if (Dropdown* d = self.Get()) d->Hide();
    });
    return blocker;
}

void Dropdown::DestroyBlocker(GameObject* blocker) {
    GameObject::Destroy(blocker);
    UIRuntime::InvalidateCurrent();
}

// Each reference is cleared before its object is destroyed, so IsExpanded is already false while
// the destroy steps run. With nothing open, only the selection at the end remains.
void Dropdown::Hide() {
    if (GameObject* list = list_.Get()) {
        list_ = nullptr;
        DestroyDropdownList(list);
    }
    if (GameObject* blocker = blocker_.Get()) {
        blocker_ = nullptr;
        DestroyBlocker(blocker);
    }
    // Selection returns to the dropdown after the list closes, but not when it is disabled or
    // inactive.
    if (isActiveAndEnabled()) Select();
}

void Dropdown::OnSelectItem(int index) {
    SetValue(index);
    Hide();
}

void Dropdown::OnDisable() {
    // The blocker lives under the root canvas, not under the dropdown, so it would stay and
    // swallow clicks if it were not removed here.
    Hide();
    Selectable::OnDisable();
}

void Dropdown::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != EPointerButton::Left) return;
    Show();
}

void Dropdown::OnSubmit(BaseEventData&) {
    Show();
}

void Dropdown::OnCancel(BaseEventData&) {
    Hide();
}

}  // namespace rf::engine
