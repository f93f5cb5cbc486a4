#pragma once
// Steps a routine the way the client's scheduler does, one step per frame: a nested routine takes its
// first step one frame after it was yielded, and its parent resumes one frame after it ended.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Enumerator.h"

namespace rf::test {

class TaskStepper {
  public:
    explicit TaskStepper(engine::Enumerator task) : current_(std::move(task).Share()) {}

    // Runs one frame; false once the whole task has ended. Errors leave as exceptions.
    bool Step() {
        if (!current_) return false;
        ++frames_;
        if (!current_->MoveNext()) {
            if (stack_.empty()) {
                current_.reset();
                return false;
            }
            current_ = stack_.back();
            stack_.pop_back();
            return true;
        }
        auto& v = current_->Current();
        if (v.kind == engine::EYield::Nested && v.nested) {
            stack_.push_back(current_);
            current_ = v.nested;
        }
        return true;
    }
    // Runs to the end, calling onFrame after every frame; returns the frames taken.
    int Run(const std::function<void()>& onFrame = {}) {
        while (Step()) {
            if (onFrame) onFrame();
        }
        return frames_;
    }
    int Frames() const { return frames_; }
    std::size_t Depth() const { return stack_.size(); }

  private:
    std::shared_ptr<engine::IEnumerator> current_;
    std::vector<std::shared_ptr<engine::IEnumerator>> stack_;
    int frames_ = 0;
};

}  // namespace rf::test
