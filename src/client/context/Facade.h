#pragma once
// The process-wide application facade: commands by name (each runs once per message) and managers by
// name (components on the "GameManager" scene object, found by name the first time it is needed).
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace rf {

struct FacadeMessage {
    std::string name;
    std::any body;
};

class ICommand {
  public:
    virtual ~ICommand() = default;
    virtual void Execute(const FacadeMessage& message) = 0;
};

class Facade {
  public:
    static constexpr const char* MANAGER_OBJECT_NAME = "GameManager";

    // The run's facade, kept in the client's context and created on first use; the boot registers
    // its "StartUp" and "Restart" commands when the client starts.
    static Facade& Instance();

    Facade();

    void RegisterCommand(const std::string& name, std::function<std::unique_ptr<ICommand>()> factory);
    void RemoveCommand(const std::string& name);
    bool HasCommand(const std::string& name) const { return commands_.count(name) != 0; }
    // Runs the command registered under the message's name; nothing when there is none.
    void SendMessageCommand(const std::string& name, std::any body = {});

    // Sends "StartUp" and then removes it, so a second start runs nothing.
    void StartUp();

    // Adds a manager of kind T under name to the manager object; a name already registered is kept.
    template <typename T>
    T* AddManager(const std::string& name) {
        if (auto* existing = GetManager<T>(name)) return existing;
        if (managers_.count(name) && managers_[name]) return nullptr;
        T* manager = ManagerObject()->AddComponent<T>();
        managers_[name] = engine::Ref<engine::Component>(manager);
        return manager;
    }
    engine::Component* GetManager(const std::string& name) const;
    template <typename T>
    T* GetManager(const std::string& name) const {
        return dynamic_cast<T*>(GetManager(name));
    }
    void RemoveManager(const std::string& name) { managers_.erase(name); }

    // The scene object that carries the managers, looked up by name (made when the scene has none).
    engine::GameObject* ManagerObject();

  private:
    std::map<std::string, std::function<std::unique_ptr<ICommand>()>> commands_;
    std::map<std::string, engine::Ref<engine::Component>> managers_;
    engine::Ref<engine::GameObject> managerObject_;
};

}  // namespace rf
