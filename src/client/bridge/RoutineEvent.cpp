/*
 * Takes parked records from the front of the queue and hands each to Routines to run, with the
 * batch size fixed before the first one runs.
 */
#include "client/bridge/RoutineEvent.h"

#include <algorithm>

#include "client/bridge/RoutineInfo.h"
#include "client/bridge/Routines.h"

namespace rf {

void RoutineEvent::Continue(int count) {
    int n = std::min<int>(count, static_cast<int>(pendingQueue.size()));
    for (int i = 0; i < n; ++i) {
        // Removed before its driver runs, because the run may park the record again at the back.
        auto record = std::move(pendingQueue.front());
        pendingQueue.pop_front();
        Routines::Instance().RunDriver(record);
    }
}

void RoutineEvent::ContinueAll() {
    Continue(static_cast<int>(pendingQueue.size()));
}

}  // namespace rf
