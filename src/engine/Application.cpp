/*
 * Holds the application's run-wide facts in one ApplicationState, kept among the run's services
 * instead of in globals. Install adds that state and fills in the opener and reachability; the
 * accessors then look it up through State(). Quitting only records a request for others to poll,
 * and the frame rate is passed on to Time.
 */
#include "engine/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Services.h"
#include "engine/Time.h"

extern char** environ;

namespace rf::engine {
namespace {

struct ApplicationState {
    bool quitRequested = false;
    int exitCode = 0;
    std::string urlOpener;
    ENetworkReachability reachability = ENetworkReachability::ReachableViaLocalAreaNetwork;
    bool focused = true;
    bool paused = false;
};

ApplicationState& State() {
    return Engine::RunServices().Get<ApplicationState>();
}

}  // namespace

void Application::Quit() {
    State().quitRequested = true;
}
// Quit() leaves the exit code alone, so Quit(3) followed by Quit() still reports 3.
void Application::Quit(int exitCode) {
    State().quitRequested = true;
    State().exitCode = exitCode;
}
int Application::exitCode() {
    return State().exitCode;
}
void Application::OpenURL(const std::string& url) {
    Log::Info("Open URL : " + url);
    const std::string opener = State().urlOpener;
    if (opener.empty()) return;
    std::vector<char*> argv = {const_cast<char*>(opener.c_str()), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so the check uses that result and not errno.
    // It searches PATH for an opener given without a slash.
    int error = posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        Log::Error("Open URL : cannot run " + opener + ": " + std::strerror(error));
        return;
    }
    // The opener runs on its own; its exit is collected off the main thread.
    std::thread([pid] {
        int status = 0;
        // Without this wait the finished opener would stay a zombie process. A signal can
        // interrupt waitpid, so EINTR tries again; any other failure ends the thread.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}
bool Application::IsQuitRequested() {
    return State().quitRequested;
}
int Application::targetFrameRate() {
    return Time::targetFrameRate();
}
void Application::SetTargetFrameRate(int fps) {
    Time::SetTargetFrameRate(fps);
}
ENetworkReachability Application::internetReachability() {
    return State().reachability;
}
void Application::SetInternetReachability(ENetworkReachability value) {
    State().reachability = value;
}
bool Application::isFocused() {
    return State().focused;
}
bool Application::isPaused() {
    return State().paused;
}
void Application::SetFocusState(bool focused) {
    State().focused = focused;
}
void Application::SetPauseState(bool paused) {
    State().paused = paused;
}

void Application::Install(Services& services, bool offline, std::string urlOpener) {
    // Filled through the reference that Add returns, so this does not depend on RunServices()
    // already leading to these services.
    auto& state = services.Add<ApplicationState>();
    state.urlOpener = std::move(urlOpener);
    state.reachability =
        offline ? ENetworkReachability::NotReachable : ENetworkReachability::ReachableViaLocalAreaNetwork;
}

}  // namespace rf::engine
