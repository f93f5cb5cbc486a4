#pragma once
// A selectable that calls its on-click listeners when clicked with the left button or submitted,
// while it is active and interactable.
#include "engine/ui/Selectable.h"
#include "engine/ui/Signal.h"

namespace rf::engine {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
  public:
    Button() = default;
    const char* KindName() const override { return "Button"; }
    std::unique_ptr<Component> Clone() const override;

    Signal<>& onClick() { return onClick_; }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;

  protected:
    Button(const Button&) = default;

  private:
    void Press();

    Signal<> onClick_;
};

}  // namespace rf::engine
