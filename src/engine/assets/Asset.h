#pragma once
// Base of every loaded asset: its path in its bundle, its key (the name it is requested by) and its
// type. Assets are held by reference (shared ownership); Destroy() makes every handle read it as gone
// and lets the asset drop its payload, which is what unloading a bundle with its objects does.
#include <string>

#include "core/assets/BundleTable.h"
#include "engine/Object.h"

namespace rf::engine {

class Asset : public Object {
  public:
    Asset(std::string path, core::EAssetType type);

    const std::string& path() const { return path_; }
    // The asset's name: its key, the file name of its path without the extension.
    const std::string& name() const { return name_; }
    core::EAssetType type() const { return type_; }
    // Made by code rather than loaded: the name is whatever the maker gives.
    void SetName(std::string value) { name_ = std::move(value); }

    void Destroy();

  protected:
    // The path (and so the name) of an asset made before it was known.
    void SetPath(std::string path);
    // Frees what the asset holds (pixels, bytes, samples) once it is destroyed.
    virtual void ReleasePayload() {}

  private:
    std::string path_;
    std::string name_;
    core::EAssetType type_;
};

}  // namespace rf::engine
