#pragma once
// One load of one scene or prefab file, in its three steps: Check (the whole document against the
// registered kinds, with every reference resolved to an object of the file), Build (the objects and
// components, asleep and outside every scene, their fields set) and Attach (into the scene or under a
// parent, then woken in file order). A build that is dropped before Attach frees everything it made.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/scenes/FieldContext.h"

namespace rf::engine {

class Component;
class ComponentKind;
class ComponentRegistry;
class GameObject;
class Scene;
class Transform;

class SceneBuild final : public FieldReadContext {
  public:
    SceneBuild(const ComponentRegistry& kinds, std::string sourceName);
    ~SceneBuild() override;

    // Parses the text; throws SceneFileError when it is not JSON.
    void Parse(std::string_view text);
    // Takes a document already parsed (a prefab asset keeps its tree as JSON).
    void Adopt(nlohmann::json document) { document_ = std::move(document); }
    // sceneFile: the document must name its scene.
    void Check(bool sceneFile);
    void Build();
    // Moves the built roots into the scene (or under parent) and wakes them; returns the roots.
    std::vector<GameObject*> Attach(Scene& scene, Transform* parent);

    const std::string& SceneName() const { return sceneName_; }

    bool ReadObjectRef(const nlohmann::json& in, GameObject*& out,
                       const std::type_info* componentType) override;

  private:
    struct Entry {
        const nlohmann::json* node = nullptr;
        std::string path;
        int parent = -1;
        std::vector<const ComponentKind*> kinds;  // one per component entry of the file
        std::unique_ptr<GameObject> owned;        // roots, until attached
        GameObject* object = nullptr;
        std::vector<Component*> components;  // one per component entry, once built
    };

    [[noreturn]] void Raise(int entry, const std::string& field, const std::string& reason) const;
    void Walk(const nlohmann::json& node, int parent, int depth);
    void CheckComponents(int index);
    void CheckFields(int index);
    void BuildEntry(int index);
    void ApplyFields(int index);

    const ComponentRegistry& kinds_;
    const ComponentKind* transformKind_;
    std::string source_;
    std::string sceneName_;
    nlohmann::json document_;
    std::vector<Entry> entries_;
    std::vector<int> roots_;
    std::unordered_map<std::string, int> byPath_;
    bool applying_ = false;
};

}  // namespace rf::engine
