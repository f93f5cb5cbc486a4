#pragma once
// A bundle's TOML manifest turned into a bundle writer. The manifest names the bundle's dependencies
// and one [[asset]] table per asset; files are named relative to the manifest's folder:
//
//     dependencies = ["common"]
//     [[asset]]
//     path = "UI/Panels/Panel_Main.prefab"   # found as Panel_Main
//     file = "panels/Panel_Main.json"        # a prefab in the scene format
//     type = "prefab"    # texture | sprite | text | bytes | audio | prefab | atlas | particle
//
// Textures take `store` ("RGBA32" and the other raw formats, converted from the PNG or JPEG file, or
// "png" / "jpeg" to keep the file as it is); sprites take `texture`, `rect`, `pivot` and `border`
// instead of a file; an atlas table takes the parallel lists `atlasNames` and `sprites`.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/assets/BundleWriter.h"

namespace rfpack {

// What is wrong with a manifest, naming the file, the asset and the key.
class ManifestError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class BundleManifest {
  public:
    // Reads the manifest and every file it names; throws ManifestError.
    static rf::core::BundleWriter Load(const std::filesystem::path& manifest);
};

}  // namespace rfpack
