#include "client/update/InlineTask.h"

namespace rf {

InlineTask::InlineTask(engine::Enumerator task) {
    stack_.push_back(std::move(task).Share());
}

bool InlineTask::Step() {
    while (!stack_.empty()) {
        engine::IEnumerator& top = *stack_.back();
        if (!top.MoveNext()) {
            // The parent goes on at once, as it would after a nested task that ended.
            stack_.pop_back();
            continue;
        }
        engine::YieldValue& current = top.Current();
        if (current.kind == engine::EYield::Nested && current.nested) {
            stack_.push_back(std::move(current.nested));
            continue;
        }
        return true;
    }
    return false;
}

}  // namespace rf
