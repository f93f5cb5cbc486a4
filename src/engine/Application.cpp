#include "engine/Application.h"

#include "engine/Time.h"

namespace rf::engine {
namespace {

struct ApplicationState {
    bool quitRequested = false;
    int exitStatus = 0;
    ENetworkReachability reachability = ENetworkReachability::ReachableViaLocalAreaNetwork;
    bool focused = true;
    bool paused = false;
};

ApplicationState& State() {
    static ApplicationState state;
    return state;
}

}  // namespace

void Application::Quit() {
    State().quitRequested = true;
}
void Application::Quit(int exitStatus) {
    State().quitRequested = true;
    State().exitStatus = exitStatus;
}
int Application::exitStatus() {
    return State().exitStatus;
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

void Application::Reset(bool offline) {
    State() = ApplicationState{};
    State().reachability =
        offline ? ENetworkReachability::NotReachable : ENetworkReachability::ReachableViaLocalAreaNetwork;
}

}  // namespace rf::engine
