#pragma once
// Fixed names of the download server's tree and of the local store.
namespace rf {

struct RMSGlobal {
    static constexpr const char* PLATFORM_TEXT = "Android";
    static constexpr const char* RESOURCES_PATH_FILENAME = "ResourcePath_ANDROID.dat";
    static constexpr const char* APP_DOWNLOAD_PATH_FILENAME = "APP_DownloadPath.dat";
    static constexpr const char* ZFP_FORMAT = ".zfp";
    static constexpr const char* DAT_FORMAT = ".dat";
    static constexpr const char* ABPAK_FORMAT = ".abpak";
};

}  // namespace rf
