#pragma once
// Facts about the running application the game reads and a few it sets.
#include <cstdint>
#include <string>

namespace rf::engine {

class Services;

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
    // Quits with the given process exit status (the update's error dialog quits with 3).
    static void Quit(int exitCode);
    static bool IsQuitRequested();
    static int exitCode();

    // Hands a URL to the system's handler: logs "Open URL : " and the URL, then runs the configured
    // opener program with the URL as its one argument (never through a shell). Without an opener the
    // URL is only logged, as on a headless run.
    static void OpenURL(const std::string& url);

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
    static void Install(Services& services, bool offline, std::string urlOpener = {});
    static void SetFocusState(bool focused);
    static void SetPauseState(bool paused);
};

}  // namespace rf::engine
