/*
 * Unpacks asset references and keeps the assets loaded by one read. Entries are found by C++ type
 * and key together, so one key used for two asset types gives two entries.
 */
#include "engine/scenes/FieldContext.h"

#include "engine/scenes/FieldCodec.h"

namespace rf::engine {

bool FieldReadContext::ReadAssetKey(const nlohmann::json& in, std::string_view& key) {
    key = {};
    if (in.is_null()) return true;
    if (!in.is_object() || in.size() != 1 || !in.contains("asset"))
        return Fail(WrongType("an asset {\"asset\": key} or null", in));
    const nlohmann::json& k = in["asset"];
    if (!k.is_string() || k.get_ref<const std::string&>().empty())
        return Fail("an asset key must be a non-empty string");
    // The key is a view into the JSON string, so it is valid only while that document stays alive
    // and unchanged. Empty keys are refused above because an empty key returned with true stands
    // for null.
    key = k.get_ref<const std::string&>();
    return true;
}

std::shared_ptr<void> FieldReadContext::CachedAsset(const std::type_info& type, std::string_view key) const {
    auto it = assets_.find(std::make_pair(std::type_index(type), std::string(key)));
    return it == assets_.end() ? nullptr : it->second;
}

void FieldReadContext::CacheAsset(const std::type_info& type, std::string_view key,
                                  std::shared_ptr<void> asset) {
    assets_[std::make_pair(std::type_index(type), std::string(key))] = std::move(asset);
}

}  // namespace rf::engine
