#pragma once
// The connection's locked event queue, filled from any thread (the I/O worker's connect and send
// completions, the main thread's reads, the scripts' AddEvent) and emptied by the main thread once
// per frame in one lock. Error lines the I/O worker has to report wait here too, so that only the main
// thread writes the log.
//
// It is per-run state: the client's context owns one, and the I/O worker holds it by shared pointer,
// so a completion that comes in while the run ends still has a queue to append to.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "client/net/NetEvent.h"

namespace rf {

class NetEventQueue {
  public:
    void Add(int code, std::string data = {});
    void AddLogError(std::string line);

    // Moves every queued event to the end of out, in order, under one lock.
    void TakeAll(std::deque<NetEvent>& out);
    std::vector<std::string> TakeLogErrors();
    std::size_t Size() const;

  private:
    mutable std::mutex m_lockObject;
    std::deque<NetEvent> mEvents;
    std::vector<std::string> logErrors_;
};

}  // namespace rf
