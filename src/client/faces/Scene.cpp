// Scene objects, components and transforms as the scripts see them.
#include "client/faces/bind.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "script/Class.h"
#include "script/State.h"

namespace rf::faces {

using namespace engine;
using script::Class;

void RegisterScene(script::State& state) {
    Class<Object>(state, "Object").Property<&Object::IsAlive>("isAlive");

    Class<Component>(state, "Component")
        .Base<Object>()
        .Property<&Component::gameObject>("gameObject")
        .Property<&Component::transform>("transform")
        .Property<&Component::name>("name")
        .Property<&Component::tag>("tag")
        .Method<&Component::isActiveAndEnabled>("isActiveAndEnabled");

    Class<Behaviour>(state, "Behaviour")
        .Base<Component>()
        .Property<&Behaviour::enabled, &Behaviour::SetEnabled>("enabled");

    Class<Transform>(state, "Transform")
        .Base<Component>()
        .Property(
            "parent", [](Transform& t) { return t.parent(); },
            [](Transform& t, Transform* parent) { t.SetParent(parent, true); })
        .Property<&Transform::childCount>("childCount")
        .Method<&Transform::GetChild>("GetChild")
        .Method<&Transform::Find>("Find")
        .Method("SetParent", [](Transform& t, Transform* parent) { t.SetParent(parent, true); })
        .Method<&Transform::SetParent>("SetParent")
        .Method<&Transform::GetSiblingIndex>("GetSiblingIndex")
        .Method<&Transform::SetSiblingIndex>("SetSiblingIndex")
        .Method<&Transform::SetAsFirstSibling>("SetAsFirstSibling")
        .Method<&Transform::SetAsLastSibling>("SetAsLastSibling")
        .Property<&Transform::position, &Transform::SetPosition>("position")
        .Property<&Transform::localPosition, &Transform::SetLocalPosition>("localPosition")
        .Property<&Transform::rotation, &Transform::SetRotation>("rotation")
        .Property<&Transform::localRotation, &Transform::SetLocalRotation>("localRotation")
        .Property<&Transform::eulerAngles, &Transform::SetEulerAngles>("eulerAngles")
        .Property<&Transform::localEulerAngles, &Transform::SetLocalEulerAngles>("localEulerAngles")
        .Property<&Transform::localScale, &Transform::SetLocalScale>("localScale")
        .Property<&Transform::lossyScale>("lossyScale")
        .Method<&Transform::TransformPoint>("TransformPoint")
        .Method<&Transform::InverseTransformPoint>("InverseTransformPoint")
        .Method<&Transform::Translate>("Translate")
        .Method<&Transform::Rotate>("Rotate");

    Class<GameObject>(state, "GameObject")
        .Base<Object>()
        .Function("New", [](std::string name) { return GameObject::Create(std::move(name)); })
        .Function("New", [] { return GameObject::Create("New Game Object"); })
        .Function<&GameObject::Find>("Find")
        .Function<&GameObject::FindWithTag>("FindWithTag")
        .Function<&GameObject::FindGameObjectsWithTag>("FindGameObjectsWithTag")
        .Function("Destroy",
                  [](GameObject* o) {
                      if (o) GameObject::Destroy(o);
                  })
        .Function("Destroy",
                  [](Component* c) {
                      if (c) GameObject::Destroy(c);
                  })
        .Function("DontDestroyOnLoad",
                  [](GameObject* o) {
                      if (o) GameObject::DontDestroyOnLoad(o);
                  })
        .Property<&GameObject::name, &GameObject::SetName>("name")
        .Property<&GameObject::tag, &GameObject::SetTag>("tag")
        .Property<&GameObject::layer, &GameObject::SetLayer>("layer")
        .Property<&GameObject::activeSelf>("activeSelf")
        .Property<&GameObject::activeInHierarchy>("activeInHierarchy")
        .Property<&GameObject::transform>("transform")
        .Method<&GameObject::SetActive>("SetActive")
        .Method<&GameObject::CompareTag>("CompareTag");
}

}  // namespace rf::faces
