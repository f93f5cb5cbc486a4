#include "client/boot/SignalWatch.h"

#include <unistd.h>

namespace rf {
namespace {

// A signal handler can only reach a plain flag; the watch resets it when it starts watching.
volatile std::sig_atomic_t received = 0;

void OnSignal(int signal) {
    if (received != 0) _exit(128 + received);
    received = signal;
}

}  // namespace

SignalWatch::SignalWatch() {
    received = 0;
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInt_);
    sigaction(SIGTERM, &action, &previousTerm_);
}

SignalWatch::~SignalWatch() {
    sigaction(SIGINT, &previousInt_, nullptr);
    sigaction(SIGTERM, &previousTerm_, nullptr);
}

int SignalWatch::Pending() const {
    return received;
}

const char* SignalWatch::Name(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "signal";
}

}  // namespace rf
