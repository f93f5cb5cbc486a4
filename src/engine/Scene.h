#pragma once
// A loaded scene: the owner of its root objects, in order.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace rf::engine {

class GameObject;

class Scene {
  public:
    // The name of the scene that keeps the objects marked to survive scene changes.
    static constexpr const char* SURVIVOR_SCENE_NAME = "DontDestroyOnLoad";

    explicit Scene(std::string name);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    std::size_t rootCount() const { return roots_.size(); }
    std::vector<GameObject*> GetRootGameObjects() const;
    // False once the scene was replaced by LoadScene (its objects go at the end of that frame).
    bool isLoaded() const { return loaded_; }

  private:
    friend class GameObject;
    friend class Transform;
    friend class Engine;

    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    bool loaded_ = true;
};

}  // namespace rf::engine
