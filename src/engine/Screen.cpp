/*
 * Keeps the screen and sleep settings of the current run as plain values that can be set and read
 * back. They live in one ScreenState in the run's Services, which State looks up on every call.
 * Install has to list it first; until then any getter or setter ends in the std::logic_error that
 * Services::Get throws.
 */
#include "engine/Screen.h"

#include "engine/Engine.h"
#include "engine/Services.h"

namespace rf::engine {
namespace {

struct ScreenState {
    int sleepTimeout = Screen::SYSTEM_SETTING;
    EScreenOrientation orientation = EScreenOrientation::Unknown;
    bool portrait = true;
    bool portraitUpsideDown = true;
    bool landscapeLeft = true;
    bool landscapeRight = true;
    int width = 1280;
    int height = 720;
};

// The reference is fetched anew each time, so nothing here holds on to the state of an earlier
// run.
ScreenState& State() {
    return Engine::RunServices().Get<ScreenState>();
}

}  // namespace

int Screen::sleepTimeout() {
    return State().sleepTimeout;
}
void Screen::SetSleepTimeout(int value) {
    State().sleepTimeout = value;
}
EScreenOrientation Screen::orientation() {
    return State().orientation;
}
void Screen::SetOrientation(EScreenOrientation value) {
    State().orientation = value;
}
bool Screen::autorotateToPortrait() {
    return State().portrait;
}
void Screen::SetAutorotateToPortrait(bool allowed) {
    State().portrait = allowed;
}
bool Screen::autorotateToPortraitUpsideDown() {
    return State().portraitUpsideDown;
}
void Screen::SetAutorotateToPortraitUpsideDown(bool allowed) {
    State().portraitUpsideDown = allowed;
}
bool Screen::autorotateToLandscapeLeft() {
    return State().landscapeLeft;
}
void Screen::SetAutorotateToLandscapeLeft(bool allowed) {
    State().landscapeLeft = allowed;
}
bool Screen::autorotateToLandscapeRight() {
    return State().landscapeRight;
}
void Screen::SetAutorotateToLandscapeRight(bool allowed) {
    State().landscapeRight = allowed;
}
int Screen::width() {
    return State().width;
}
int Screen::height() {
    return State().height;
}
void Screen::SetResolution(int width, int height) {
    // Each side is checked alone: SetResolution(0, 600) keeps the width and changes the height.
    if (width > 0) State().width = width;
    if (height > 0) State().height = height;
}
void Screen::Install(Services& services) {
    services.Add<ScreenState>();
}
void Screen::Reset() {
    // Assigns over the listed object, so its slot stays; the size returns to 1280 by 720.
    State() = ScreenState{};
}

}  // namespace rf::engine
