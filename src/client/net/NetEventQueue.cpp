/*
 * One mutex guards both the events and the error lines, so a caller on another thread sees each
 * append or drain whole.
 */
#include "client/net/NetEventQueue.h"

namespace rf {

void NetEventQueue::Add(int code, std::string data) {
    std::lock_guard lock(m_lockObject);
    mEvents.push_back({code, std::move(data)});
}

void NetEventQueue::AddLogError(std::string line) {
    std::lock_guard lock(m_lockObject);
    logErrors_.push_back(std::move(line));
}

void NetEventQueue::TakeAll(std::deque<NetEvent>& out) {
    std::lock_guard lock(m_lockObject);
    if (out.empty()) {
        // An empty out trades places with mEvents, so no single event is moved and the lock is
        // held only briefly.
        out.swap(mEvents);
    } else {
        for (auto& e : mEvents) out.push_back(std::move(e));
        mEvents.clear();
    }
}

std::vector<std::string> NetEventQueue::TakeLogErrors() {
    std::vector<std::string> out;
    std::lock_guard lock(m_lockObject);
    out.swap(logErrors_);
    return out;
}

std::size_t NetEventQueue::Size() const {
    std::lock_guard lock(m_lockObject);
    return mEvents.size();
}

}  // namespace rf
