#pragma once
// Layout rebuilds. A change that can move a layout (a child added, removed, switched or reordered, a
// size asked for, a group's settings) marks the topmost rectangle of the chain of layout groups above
// it; once per frame, before drawing, each marked root is rebuilt: sizes asked for are gathered
// children first and controllers set them parents first, the horizontal axis and then the vertical
// one. ForceRebuildLayoutImmediate does the same for one rectangle at once.
#include <vector>

#include "engine/Object.h"

namespace rf::engine {

class RectTransform;

class LayoutRebuilder {
  public:
    LayoutRebuilder() = default;

    // On the current engine's UI; does nothing without one.
    static void MarkLayoutForRebuild(RectTransform* rect);
    static void ForceRebuildLayoutImmediate(RectTransform* rect);

    void Mark(RectTransform* rect);
    void Rebuild(RectTransform* root);
    // Rebuilds what was marked (the frame's layout pass).
    void RebuildQueued();
    std::size_t QueuedCount() const { return queue_.size(); }
    // How many roots were rebuilt so far (tests of the once-per-frame rule).
    std::uint64_t rebuilds() const { return rebuilds_; }

  private:
    std::vector<Ref<RectTransform>> queue_;
    bool rebuilding_ = false;
    std::uint64_t rebuilds_ = 0;
};

}  // namespace rf::engine
