#pragma once
// SIGINT and SIGTERM while a client runs. The first one is noted and the run ends as a quit does (the
// frame finishes, quit callbacks, log, scene dump); a second one ends the process at once. The exit
// status is 128 + the signal's number (130, 143). The handlers are the watch's while it lives; the
// ones before it come back when it goes.
#include <csignal>

namespace rf {

class SignalWatch {
  public:
    SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;
    ~SignalWatch();

    // The signal received (SIGINT or SIGTERM), or 0.
    int Pending() const;
    static const char* Name(int signal);

  private:
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};

}  // namespace rf
