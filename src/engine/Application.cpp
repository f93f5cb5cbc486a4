#include "engine/Application.h"

#include "engine/Engine.h"
#include "engine/Services.h"
#include "engine/Time.h"

namespace rf::engine {
namespace {

struct ApplicationState {
    bool quitRequested = false;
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

void Application::Install(Services& services, bool offline) {
    services.Add<ApplicationState>().reachability =
        offline ? ENetworkReachability::NotReachable : ENetworkReachability::ReachableViaLocalAreaNetwork;
}

}  // namespace rf::engine
