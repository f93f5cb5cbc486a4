#pragma once
// The script, data-pack and image-pack updates: each brings the files of its lists into the persistent
// data folder, skipping those whose local copy already matches.
#include <string>
#include <vector>

#include "engine/Enumerator.h"

namespace rf {

class PackedUpdate {
  public:
    static engine::Enumerator LuaScripts();
    static engine::Enumerator DataPacked(bool checkSize, std::vector<std::string> txtName);
    static engine::Enumerator ImagePack(bool checkSize, std::vector<std::string> txtName);
    // With "Jma.dat": the numbered archives of the "Jma" folder that a new list replaces.
    static void RemoveNumberedJma(const std::string& folder);
};

}  // namespace rf
