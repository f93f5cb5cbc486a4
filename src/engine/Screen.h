#pragma once
// Screen and sleep settings. Headless runs keep them as plain state so the game's choices can be read
// back (and a window, when there is one, can follow them).
namespace rf::engine {

class Services;

enum class EScreenOrientation : unsigned char {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    AutoRotation,
};

class Screen {
  public:
    // Values of sleepTimeout besides a number of seconds.
    static constexpr int NEVER_SLEEP = -1;
    static constexpr int SYSTEM_SETTING = -2;

    static int sleepTimeout();
    static void SetSleepTimeout(int value);

    static EScreenOrientation orientation();
    static void SetOrientation(EScreenOrientation value);
    // Which orientations automatic rotation may pick.
    static bool autorotateToPortrait();
    static void SetAutorotateToPortrait(bool allowed);
    static bool autorotateToPortraitUpsideDown();
    static void SetAutorotateToPortraitUpsideDown(bool allowed);
    static bool autorotateToLandscapeLeft();
    static void SetAutorotateToLandscapeLeft(bool allowed);
    static bool autorotateToLandscapeRight();
    static void SetAutorotateToLandscapeRight(bool allowed);

    static int width();
    static int height();
    static void SetResolution(int width, int height);

    // Back to the start-up values.
    static void Reset();

  private:
    friend class Engine;
    static void Install(Services& services);
};

}  // namespace rf::engine
