#pragma once
// What a field codec may ask of the scene loader or writer while it reads or writes one value: how
// references to other objects of the file are spelled and resolved, and which assets were loaded.
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace rf::engine {

class GameObject;

class FieldReadContext {
  public:
    virtual ~FieldReadContext() = default;

    // Notes why the value cannot be taken; always false, so codecs can `return ctx.Fail(...)`.
    bool Fail(std::string reason) {
        error_ = std::move(reason);
        return false;
    }
    const std::string& error() const { return error_; }
    void ClearError() { error_.clear(); }

    // {"ref": "Root/Child"} or null. While checking, the path must name an object of the file (carrying
    // a component of componentType when given); while applying, out is that object.
    virtual bool ReadObjectRef(const nlohmann::json& in, GameObject*& out,
                               const std::type_info* componentType) = 0;
    // {"asset": "key"} or null (key left empty).
    bool ReadAssetKey(const nlohmann::json& in, std::string_view& key);

    // Assets already loaded by this read, so a key shared by many fields is loaded once.
    std::shared_ptr<void> CachedAsset(const std::type_info& type, std::string_view key) const;
    void CacheAsset(const std::type_info& type, std::string_view key, std::shared_ptr<void> asset);

  private:
    std::string error_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>, std::less<>> assets_;
};

class FieldWriteContext {
  public:
    virtual ~FieldWriteContext() = default;
    // {"ref": path from the root} for an object of the tree being written, null otherwise.
    virtual nlohmann::json RefTo(const GameObject* object) const = 0;
};

}  // namespace rf::engine
