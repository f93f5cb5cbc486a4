#pragma once
// Steps a task, and the tasks it nests, from inside another task, so that the caller sees what they
// throw: the unpack of the download queue has to turn a damaged archive into an error state instead of
// losing the task. Every wait a step yields counts as one frame of the caller.
#include <memory>
#include <vector>

#include "engine/Enumerator.h"

namespace rf {

class InlineTask {
  public:
    explicit InlineTask(engine::Enumerator task);
    // Runs up to the next wait: true while the task has more to do. Throws what the task throws.
    bool Step();

  private:
    std::vector<std::shared_ptr<engine::IEnumerator>> stack_;
};

}  // namespace rf
