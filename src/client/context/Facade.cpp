/*
 * Runs named commands, each built anew by its registered factory, and finds managers by name, with
 * one Facade per client run.
 */
#include "client/context/Facade.h"

#include "client/context/ClientContext.h"

namespace rf {

Facade::Facade() = default;

Facade& Facade::Instance() {
    return ClientContext::Current().Get<Facade>();
}

void Facade::RegisterCommand(const std::string& name, std::function<std::unique_ptr<ICommand>()> factory) {
    commands_[name] = std::move(factory);
}

void Facade::RemoveCommand(const std::string& name) {
    commands_.erase(name);
}

void Facade::SendMessageCommand(const std::string& name, std::any body) {
    auto it = commands_.find(name);
    // A name without a factory is silently ignored.
    if (it == commands_.end()) return;
    auto command = it->second();
    command->Execute(FacadeMessage{name, std::move(body)});
}

void Facade::StartUp() {
    SendMessageCommand("StartUp");
    // Removed after its run, so a second StartUp does nothing unless the command is registered
    // again.
    RemoveCommand("StartUp");
}

engine::Component* Facade::GetManager(const std::string& name) const {
    auto it = managers_.find(name);
    return it == managers_.end() ? nullptr : it->second.Get();
}

engine::GameObject* Facade::ManagerObject() {
    if (auto* object = managerObject_.Get()) return object;
    auto* object = engine::GameObject::Find(MANAGER_OBJECT_NAME);
    if (!object) object = engine::GameObject::Create(MANAGER_OBJECT_NAME);
    // Remembered so that later calls skip the search by name until the handle reads null.
    managerObject_ = object;
    return object;
}

}  // namespace rf
