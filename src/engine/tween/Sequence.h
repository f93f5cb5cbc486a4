#pragma once
// A sequence is a tween made of other tweens laid out on one timeline, plus gaps and callbacks. A tween
// added to a sequence belongs to it from then on: the manager no longer steps it, the sequence moves
// it to wherever the sequence's own time says, and killing the sequence kills it. A nested tween reads
// its start values when the sequence first reaches it, so a move appended after another move starts
// where the first one ended.
//
// Elements at the same moment run in the order they were added; Join places a tween at the start of
// the step added last (by Append, Join or Prepend), so it runs together with that step.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/tween/Tween.h"

namespace rf::engine {

class Sequence final : public Tween {
  public:
    const char* KindName() const override { return "Sequence"; }

    // After the end of everything added so far.
    Sequence* Append(Tween* tween);
    // At the start of the step added last, so the two run together.
    Sequence* Join(Tween* tween);
    // Before the first step; everything already there moves later by the tween's length.
    Sequence* Prepend(Tween* tween);
    // At a given time from the sequence's start.
    Sequence* Insert(float at, Tween* tween);
    Sequence* AppendInterval(float seconds);
    Sequence* PrependInterval(float seconds);
    Sequence* AppendCallback(std::function<void()> callback);
    Sequence* InsertCallback(float at, std::function<void()> callback);

    // Number of tweens and callbacks on the timeline.
    std::size_t ElementCount() const { return elements_.size(); }

  protected:
    void Render(double from, double to) override;
    void RewindContent() override;
    void OnPassStart() override;
    void OnKilled() override;
    void ResetState() override;

  private:
    friend class TweenManager;
    Sequence();

    struct Element {
        double start = 0;
        Tween* tween = nullptr;  // null for a callback
        std::function<void()> callback;
        bool fired = false;
    };

    bool Adopt(Tween* tween, std::string_view how);
    void Place(Element element);
    void Shift(double seconds);
    void RenderForward(double to);
    void RenderUpTo(double horizon);
    void RenderBackward(double from, double to);
    void Rearm();

    std::vector<Element> elements_;
    double lastStepStart_ = 0;
};

}  // namespace rf::engine
