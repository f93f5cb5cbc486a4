// The engine's own classes as the scripts see them: scene objects, transforms, time, tweens.
#include "client/boot/Bindings.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/TweenManager.h"
#include "script/Class.h"
#include "script/FunctionRef.h"
#include "script/State.h"

namespace rf {

using namespace engine;
using script::Class;
using script::FunctionRef;

namespace {

// Scene objects.
GameObject* NewGameObject(std::string name) {
    return GameObject::Create(std::move(name));
}
// Bound under the same script name as NewGameObject, so New without an argument has its own
// function and still gives the object a name.
GameObject* NewGameObjectDefault() {
    return GameObject::Create("New Game Object");
}
// Null is filtered out here, so GameObject::Destroy receives an actual pointer from this wrapper.
void DestroyObject(GameObject* object) {
    if (object) GameObject::Destroy(object);
}
// Passes the component itself, not its game object, so destroying a component and destroying its
// object stay two different requests under the one script name Destroy.
void DestroyComponent(Component* component) {
    if (component) GameObject::Destroy(component);
}
void SetName(GameObject& o, std::string name) {
    o.SetName(std::move(name));
}
void SetTag(GameObject& o, std::string tag) {
    o.SetTag(std::move(tag));
}
void DontDestroy(GameObject* o) {
    if (o) GameObject::DontDestroyOnLoad(o);
}

// Transforms.
Transform* Parent(Transform& t) {
    return t.parent();
}
// A property assignment has no room for a flag, so the world position is kept; a script that wants
// the other behaviour calls SetParent with an explicit false.
void SetParentProperty(Transform& t, Transform* parent) {
    t.SetParent(parent, true);
}
// Passes the same true as the parent property, so assigning parent and calling SetParent with one
// argument give the same result.
void SetParent1(Transform& t, Transform* parent) {
    t.SetParent(parent, true);
}
void SetParent2(Transform& t, Transform* parent, bool worldPositionStays) {
    t.SetParent(parent, worldPositionStays);
}
Transform* FindChild(Transform& t, std::string_view path) {
    return t.Find(path);
}

// Tweens: completion callbacks are script functions held by the tween until it goes.
Tween* OnComplete(Tween& tween, FunctionRef fn) {
    // An empty reference is turned into a null callback, so the tween never holds a callback that
    // would call a function that is not there.
    if (!fn) return tween.OnComplete(nullptr);
    // The lambda copies fn, because the parameter is gone by the time the tween completes. The
    // script function gets no arguments.
    return tween.OnComplete([fn] { fn.Call(); });
}
// Kill without an argument means complete = false; a script that wants the tween completed first
// must pass true to the other form.
void Kill0(Tween& t) {
    t.Kill(false);
}
void Kill1(Tween& t, bool complete) {
    t.Kill(complete);
}
Sequence* Append(Sequence& s, Tween* t) {
    return s.Append(t);
}
Sequence* Join(Sequence& s, Tween* t) {
    return s.Join(t);
}
Sequence* Prepend(Sequence& s, Tween* t) {
    return s.Prepend(t);
}

}  // namespace

// Wrappers above stand in where a member cannot be bound as it is: a missing argument, a null
// check or a script callback. Every name given to Base must be bound by some subsystem before the
// scripts start, since LuaManager::InitStart throws when a base is left unbound.
void RegisterEngineBindings(script::State& state) {
    Class<Object>(state, "Object").Property<&Object::IsAlive>("isAlive");

    // These properties have a getter and no setter, so name and tag are changed through the
    // GameObject class, which binds SetName and SetTag.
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

    // SetParent is bound twice and told apart by its arguments: one takes the parent alone, the
    // other adds the worldPositionStays flag. childCount and lossyScale have no setter.
    Class<Transform>(state, "Transform")
        .Base<Component>()
        .Property<&Parent, &SetParentProperty>("parent")
        .Property<&Transform::childCount>("childCount")
        .Method<&Transform::GetChild>("GetChild")
        .Method<&FindChild>("Find")
        .Method<&SetParent1>("SetParent")
        .Method<&SetParent2>("SetParent")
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

    // New and Destroy each have two entries: New with or without a name, Destroy for an object or
    // a component. activeSelf has no setter, so scripts switch an object through SetActive.
    Class<GameObject>(state, "GameObject")
        .Base<Object>()
        .Function<&NewGameObject>("New")
        .Function<&NewGameObjectDefault>("New")
        .Function<&GameObject::Find>("Find")
        .Function<&GameObject::FindWithTag>("FindWithTag")
        .Function<&GameObject::FindGameObjectsWithTag>("FindGameObjectsWithTag")
        .Function<&DestroyObject>("Destroy")
        .Function<&DestroyComponent>("Destroy")
        .Function<&DontDestroy>("DontDestroyOnLoad")
        .Property<&GameObject::name, &SetName>("name")
        .Property<&GameObject::tag, &SetTag>("tag")
        .Property<&GameObject::layer, &GameObject::SetLayer>("layer")
        .Property<&GameObject::activeSelf>("activeSelf")
        .Property<&GameObject::activeInHierarchy>("activeInHierarchy")
        .Property<&GameObject::transform>("transform")
        .Method<&GameObject::SetActive>("SetActive")
        .Method<&GameObject::CompareTag>("CompareTag");

    // Bound without a C++ type, as there is no instance to hold: all entries are static. timeScale
    // is the one value here that scripts can set.
    Class<>(state, "Time")
        .StaticProperty<&Time::time>("time")
        .StaticProperty<&Time::deltaTime>("deltaTime")
        .StaticProperty<&Time::unscaledTime>("unscaledTime")
        .StaticProperty<&Time::unscaledDeltaTime>("unscaledDeltaTime")
        .StaticProperty<&Time::realtimeSinceStartup>("realtimeSinceStartup")
        .StaticProperty<&Time::frameCount>("frameCount")
        .StaticProperty<&Time::timeScale, &Time::SetTimeScale>("timeScale");

    // The Object base gives tweens isAlive, which a script can check on a tween it has kept.
    Class<Tween>(state, "Tween")
        .Base<Object>()
        .Method<&Tween::Play>("Play")
        .Method<&Tween::Pause>("Pause")
        .Method<&Tween::Restart>("Restart")
        .Method<&Kill0>("Kill")
        .Method<&Kill1>("Kill")
        .Method<&Tween::IsPlaying>("IsPlaying")
        .Method<&Tween::IsActive>("IsActive")
        .Method<&Tween::IsComplete>("IsComplete")
        .Method<&OnComplete>("OnComplete");

    // Through the Tween base a sequence also has Play, Kill, OnComplete and the rest, so only the
    // calls that build it are added here.
    Class<Sequence>(state, "Sequence")
        .Base<Tween>()
        .Method<&Append>("Append")
        .Method<&Join>("Join")
        .Method<&Prepend>("Prepend");
}

}  // namespace rf
