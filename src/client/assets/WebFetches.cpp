/*
 * Fetches texts, files and pictures by GET and posts one file, turning failures into log lines and
 * an empty result. The Download methods resolve a name to an address, block in FetchSync and
 * convert the body. The two texture loads run the FetchTexture coroutine instead, which hands its
 * outcome to a C++ closure that picks the script callback. Both ways meet in DecodeTexture, so a
 * picture that does not decode ends like a failed download.
 */
#include "client/assets/WebFetches.h"

#include <span>

#include "client/bridge/Routines.h"
#include "client/update/MvResourceManager.h"
#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "engine/assets/ImageCodec.h"
#include "engine/graphics/Texture.h"
#include "script/ByteArray.h"

namespace rf {
namespace {

using engine::WebRequest;

// The body of a finished GET, or none (logged) when it failed.
std::optional<std::string> FetchSync(const std::string& url) {
    auto request = WebRequest::Get(url);
    if (!request->SendSync()) {
        engine::Log::Error("Download " + url + " Fail !! " + request->error());
        return std::nullopt;
    }
    return request->TakeBody();
}

// Takes name and done by value because the coroutine is suspended while the request runs, when its
// caller may have returned; references could dangle by then.
engine::Enumerator FetchTexture(std::string name,
                                std::function<void(std::shared_ptr<engine::Texture>)> done) {
    const std::string url = MvResourceManager::GetCommonPath(name, false);
    auto request = WebRequest::Get(url);
    co_yield request->Send();
    std::shared_ptr<engine::Texture> texture;
    if (!request->error().empty()) {
        engine::Log::Error("Download " + url + " Fail !! " + request->error());
    } else {
        texture = WebFetches::DecodeTexture(name, request->TakeBody());
    }
    request->Dispose();
    // Runs on both outcomes, with null for a failed download or decode, so the closure decides
    // what the scripts hear.
    done(std::move(texture));
}

}  // namespace

std::shared_ptr<engine::Texture> WebFetches::DecodeTexture(const std::string& name, const std::string& body) {
    try {
        // The span looks into body without copying it, so body has to stay unchanged until the
        // decoder returns.
        auto image = engine::ImageCodec::Decode(
            std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
        // RGBA32 takes four bytes a pixel, so a 2 by 2 picture has to bring 16; when the pixels do
        // not fill the size the result is null, logged below.
        auto texture = engine::Texture::FromStore(name, image.width, image.height, core::EPixelStore::RGBA32,
                                                  std::move(image.rgba));
        if (!texture)
            engine::Log::Error("Texture " + name + " Fail !! decoded picture does not fill its size");
        return texture;
    } catch (const std::exception& e) {
        engine::Log::Error("Texture " + name + " Fail !! " + e.what());
        return nullptr;
    }
}

std::optional<std::string> WebFetches::DownloadText(const std::string& name, bool withPlatformText) {
    return FetchSync(MvResourceManager::GetCommonPath(name, withPlatformText));
}

std::shared_ptr<script::ByteArray> WebFetches::DownloadFile(const std::string& name, bool withPlatformText) {
    auto body = FetchSync(MvResourceManager::GetCommonPath(name, withPlatformText));
    // Null stands for a failed fetch; an empty body that did arrive still goes through FromString.
    return body ? script::ByteArray::FromString(*body) : nullptr;
}

std::shared_ptr<engine::Texture> WebFetches::DownloadTexture(const std::string& name, bool withPlatformText) {
    auto body = FetchSync(MvResourceManager::GetCommonPath(name, withPlatformText));
    return body ? DecodeTexture(name, *body) : nullptr;
}

void WebFetches::LoadTexture(const std::string& name, script::FunctionRef callback) {
    Routines::Start(FetchTexture(name, [callback](std::shared_ptr<engine::Texture> texture) {
        if (texture && callback) callback.Call(texture);
    }));
}

void WebFetches::LoadTextureByRoutine(const std::string& fileName, int index, script::FunctionRef luaFun,
                                      script::FunctionRef exception) {
    Routines::Start(
        FetchTexture(fileName, [index, luaFun, exception](std::shared_ptr<engine::Texture> texture) {
            if (texture) {
                if (luaFun) luaFun.Call(texture, index);
            } else if (exception) {
                exception.Call(index);
            }
        }));
}

// An empty page and a failed request both come back as "", and the error line in the log tells
// them apart.
std::string WebFetches::SendSite(const std::string& url) {
    engine::Log::Info("Mycard SendSite : " + url);
    auto request = WebRequest::Get(url);
    if (!request->SendSync()) {
        engine::Log::Error("Mycard SendSite Fail !! " + request->error());
        return "";
    }
    std::string body = request->TakeBody();
    engine::Log::Info("Mycard request.downloadHandler : " + body);
    return body;
}

std::string WebFetches::SendRecipt(const std::string& url, const std::string& bytes) {
    // The caller passes no file type, so the bytes themselves decide the file name and content
    // type.
    const bool png = engine::ImageCodec::Sniff(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                         bytes.size())) == engine::ImageCodec::EKind::Png;
    WebRequest::FormPart part;
    part.data = bytes;
    part.fileName = png ? ".png" : ".dat";
    part.contentType = png ? "image/png" : "application/octet-stream";
    auto request = WebRequest::PostMultipart(url, {std::move(part)});
    if (!request->SendSync()) {
        engine::Log::Error("Mycard SendRecipt Fail !! " + request->error());
        return "";
    }
    return request->TakeBody();
}

}  // namespace rf
