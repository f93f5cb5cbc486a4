#pragma once
// The folders the client reads and writes: the persistent data folder (created when configured) and the
// application package folder with its streaming assets and built-in resources.
#include <filesystem>
#include <string>

namespace rf::engine {

class Services;

class Paths {
  public:
    static const std::string& persistentDataPath();
    static const std::string& dataPath();  // the application package folder
    static std::string streamingAssetsPath() { return dataPath() + "/StreamingAssets"; }
    static std::string resourcesPath() { return dataPath() + "/Resources"; }

    // Sets the running engine's folders (without a trailing slash) and creates the persistent one;
    // throws std::system_error when it cannot be created.
    static void Configure(const std::filesystem::path& persistent, const std::filesystem::path& app);

  private:
    friend class Engine;
    // Lists the folders among the services and configures them (throws as Configure does).
    static void Install(Services& services, const std::filesystem::path& persistent,
                        const std::filesystem::path& app);
};

}  // namespace rf::engine
