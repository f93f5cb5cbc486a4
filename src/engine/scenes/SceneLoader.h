#pragma once
// Loads scenes and prefabs from JSON files in the schema the scene dump writes:
//   {"name": ..., "objects": [{"name", "activeSelf", "tag", "layer",
//                              "components": [{"kind": ..., "enabled": ..., FIELD: VALUE...}],
//                              "children": [...]}]}
// All or nothing: the whole file is parsed and checked against the registered kinds first (kinds,
// fields, value types, references), then built asleep outside every scene, then attached and woken in
// file order (objects depth first). Any failure throws SceneFileError and leaves nothing behind.
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/scenes/SceneFileError.h"

namespace rf::engine {

class ComponentRegistry;
class GameObject;
class Scene;
class Transform;

class SceneLoader {
  public:
    explicit SceneLoader(const ComponentRegistry& kinds) : kinds_(kinds) {}

    // Replaces the current engine's active scene with the file's scene (named by the file).
    Scene& LoadScene(const std::filesystem::path& file) const;
    Scene& LoadSceneText(std::string_view text, std::string_view sourceName) const;
    // Adds the file's root objects to the active scene, or under parent, and returns them.
    std::vector<GameObject*> Instantiate(const std::filesystem::path& file,
                                         Transform* parent = nullptr) const;
    std::vector<GameObject*> InstantiateText(std::string_view text, std::string_view sourceName,
                                             Transform* parent = nullptr) const;
    std::vector<GameObject*> InstantiateDocument(const nlohmann::json& document, std::string_view sourceName,
                                                 Transform* parent = nullptr) const;
    // Parses and checks only; nothing is built (needs no engine).
    void CheckText(std::string_view text, std::string_view sourceName) const;

  private:
    const ComponentRegistry& kinds_;
};

}  // namespace rf::engine
