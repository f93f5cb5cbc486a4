#pragma once
// Facts about the running application the game reads and a few it sets.
#include <cstdint>

namespace rf::engine {

enum class ERuntimePlatform : unsigned char { LinuxPlayer, Android, IPhonePlayer, WindowsPlayer, OSXPlayer };

enum class ENetworkReachability : unsigned char {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

class Application {
  public:
    // Ends Engine::Run after the current frame.
    static void Quit();
    // The same, with the status the process ends with (the update's error dialog quits with 3).
    static void Quit(int exitStatus);
    static int exitStatus();
    static bool IsQuitRequested();

    // The same value as Time::targetFrameRate.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    // The client is the Android build running on this host.
    static ERuntimePlatform platform() { return ERuntimePlatform::Android; }

    // Offline runs report NotReachable, everything else local-area reachability.
    static ENetworkReachability internetReachability();
    static void SetInternetReachability(ENetworkReachability value);

    static bool isFocused();
    static bool isPaused();

  private:
    friend class Engine;
    static void Reset(bool offline);
    static void SetFocusState(bool focused);
    static void SetPauseState(bool paused);
};

}  // namespace rf::engine
