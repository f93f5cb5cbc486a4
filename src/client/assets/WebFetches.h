#pragma once
// The small web fetches of MvResourceManager: texts, files and pictures from the download server
// (addresses from GetCommonPath), the payment service's page and receipt posts. The synchronous ones
// block on the engine's web client; the texture loads run as routines and call the scripts back.
#include <memory>
#include <optional>
#include <string>

#include "script/FunctionRef.h"

namespace rf::engine {
class Texture;
}
namespace rf::script {
class ByteArray;
}

namespace rf {

class WebFetches {
  public:
    static std::optional<std::string> DownloadText(const std::string& name, bool withPlatformText);
    static std::shared_ptr<script::ByteArray> DownloadFile(const std::string& name, bool withPlatformText);
    static std::shared_ptr<engine::Texture> DownloadTexture(const std::string& name, bool withPlatformText);
    // callback(texture) once fetched and decoded; nothing (but a log line) on failure.
    static void LoadTexture(const std::string& name, script::FunctionRef callback);
    // luaFun(texture, index) on success, exception(index) on failure, each when given.
    static void LoadTextureByRoutine(const std::string& fileName, int index, script::FunctionRef luaFun,
                                     script::FunctionRef exception);

    // A GET of a full address; the body, or "" on failure.
    static std::string SendSite(const std::string& url);
    // A multipart POST of one file part (no field name; ".dat" as application/octet-stream, or ".png"
    // as image/png when the bytes are a PNG); the body, or "" on failure.
    static std::string SendRecipt(const std::string& url, const std::string& bytes);

    // The picture in a fetched body, named after what was asked for; null (logged) when it does not
    // decode.
    static std::shared_ptr<engine::Texture> DecodeTexture(const std::string& name, const std::string& body);
};

}  // namespace rf
