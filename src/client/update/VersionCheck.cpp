/*
 * Finds out which data version the server assigns to this app version and whether the run may go
 * on with it. Check fetches and parses the version table, then stores the data version or compares
 * it with the one already held. If the app version is not in the table, DownloadApp fetches a
 * second list and puts the download link into a dialog. Both requests are synchronous, so the
 * caller waits for them, and results and errors go to MvResourceManager's shared state.
 */
#include "client/update/VersionCheck.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "client/bridge/Util.h"
#include "client/update/MvResourceManager.h"
#include "engine/Application.h"
#include "engine/WebRequest.h"

namespace rf {
namespace {

using nlohmann::json;

std::optional<json> ParseArray(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // The false argument turns exceptions off, so malformed text comes back as a discarded value
    // and ends as nullopt. An empty array is valid and passes.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) return std::nullopt;
    return doc;
}

// A record's string field, its key matched without regard to case.
std::string Field(const json& record, std::string_view key) {
    if (!record.is_object()) return {};
    for (auto it = record.begin(); it != record.end(); ++it) {
        const std::string& k = it.key();
        // The sizes are compared first because std::equal reads key for the full length of k. The
        // casts are needed because tolower is undefined for negative char values.
        bool same = k.size() == key.size() && std::equal(k.begin(), k.end(), key.begin(), [](char a, char b) {
                        return std::tolower(static_cast<unsigned char>(a)) ==
                               std::tolower(static_cast<unsigned char>(b));
                    });
        // A matching key whose value is not a string is passed over, and the search goes on.
        if (same && it.value().is_string()) return it.value().get<std::string>();
    }
    return {};
}

bool NetworkReachable() {
    return engine::Application::internetReachability() != engine::ENetworkReachability::NotReachable;
}

}  // namespace

// Maps app version to data version. When two records share an "ExeVer", the later one wins: "1.0"
// with "7" and then "1.0" with "8" leaves "8". A record without the field lands under the empty
// key.
std::optional<std::map<std::string, std::string>> VersionCheck::ParseVersionFile(std::string_view text) {
    auto doc = ParseArray(text);
    if (!doc) return std::nullopt;
    std::map<std::string, std::string> table;
    for (const json& record : *doc) table[Field(record, "ExeVer")] = Field(record, "DataVer");
    return table;
}

// nullopt means the text is not a JSON array, while an empty string means no record for the
// platform or one without a link. Field names ignore case, but the platform value must match
// exactly, and the first match decides.
std::optional<std::string> VersionCheck::ParseDownloadFile(std::string_view text, std::string_view platform) {
    auto doc = ParseArray(text);
    if (!doc) return std::nullopt;
    for (const json& record : *doc)
        if (Field(record, "Platform") == platform) return Field(record, "Url");
    return std::string();
}

bool VersionCheck::Check() {
    using M = MvResourceManager;
    if (!NetworkReachable()) {
        M::ShowErrorMsg(M::ERRORTEXT_NETWORK);
        return false;
    }
    const std::string url = M::GetVersionFileUrl(M::RESOURCES_PATH_FILENAME);
    Util::Log("Load " + url);
    Util::Log(std::string("ProjectSetting.BundleVersion ") + M::APP_VERSION);
    auto request = engine::WebRequest::Get(url);
    if (!request->SendSync()) {
        Util::LogError(url + " : " + request->error());
        M::ShowErrorMsg(M::ERRORTEXT_CONTENT_FTP);
        return false;
    }
    auto table = ParseVersionFile(request->body());
    if (!table) {
        Util::LogError(url + " : not a JSON array of version records");
        M::ShowErrorMsg(M::ERRORTEXT_CONTENT_FTP);
        return false;
    }
    auto found = table->find(M::APP_VERSION);
    if (found == table->end()) {
        // DownloadApp shows its own dialog or error, so nothing more is reported here.
        DownloadApp();
        return false;
    }
    const std::string& dataVer = found->second;
    Util::Log("Online Reosurce Version : " + dataVer);
    // While no version is held, the server's is accepted. Once "7" is held and the server answers
    // "8", the check fails and "7" stays in place.
    if (!M::resourceVersion().empty()) {
        Util::Log("Current Reosurce Version : " + M::resourceVersion());
        if (M::resourceVersion() != dataVer) {
            M::ShowErrorMsg(M::ERRORTEXT_CHECK_DATA);
            return false;
        }
    }
    M::resourceVersion = dataVer;
    return true;
}

// Returns nothing: the outcome is either an error message or the open dialog with its link.
void VersionCheck::DownloadApp() {
    using M = MvResourceManager;
    if (!NetworkReachable()) {
        M::ShowErrorMsg(M::ERRORTEXT_NETWORK);
        return;
    }
    const std::string url = M::GetVersionFileUrl(M::APP_DOWNLOAD_PATH_FILENAME);
    Util::Log("Load " + url);
    auto request = engine::WebRequest::Get(url);
    if (!request->SendSync()) {
        Util::LogError(url + " : " + request->error());
        M::ShowErrorMsg(M::ERRORTEXT_CONTENT_FTP);
        return;
    }
    auto link = ParseDownloadFile(request->body(), M::APP_PLATFORM_KEY);
    if (!link) {
        Util::LogError(url + " : not a JSON array of download records");
        M::ShowErrorMsg(M::ERRORTEXT_CONTENT_FTP);
        return;
    }
    if (link->empty()) {
        M::ShowErrorMsg(M::ERRORTEXT_APP_URL);
        return;
    }
    // The dialog stays open: every press of its button opens the link again.
    M::dialogText = M::ERRORTEXT_CONTENT_BINARY;
    M::dialogVisible = true;
    M::dialogUrl = *link;
    Util::LogError(std::string("Resource Message : ") + M::ERRORTEXT_CONTENT_BINARY);
    Util::Log("App Download Url : " + *link);
}

}  // namespace rf
