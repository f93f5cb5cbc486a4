#pragma once
// Tasks that yield a RoutineEvent park on it (still listed, no driver) until some other part of the
// program continues them.
#include <deque>
#include <memory>

#include "engine/Enumerator.h"

namespace rf {

class RoutineInfo;

class RoutineEvent : public engine::YieldObject {
  public:
    std::deque<std::shared_ptr<RoutineInfo>> pendingQueue;

    void Pending(std::shared_ptr<RoutineInfo> record) { pendingQueue.push_back(std::move(record)); }
    // Resumes the first parked record, if any.
    void Continue() { Continue(1); }
    // Resumes the first min(count, parked) records in parking order.
    void Continue(int count);
    // Resumes exactly the records parked at the moment of the call; records that park again while
    // being resumed wait for the next call.
    void ContinueAll();
    // Forgets every parked record without resuming or notifying it.
    void Clear() { pendingQueue.clear(); }
    int Count() const { return static_cast<int>(pendingQueue.size()); }
};

}  // namespace rf
