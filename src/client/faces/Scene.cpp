// Scene objects, components and transforms as the scripts see them.
#include "client/faces/bind.h"
#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Transform.h"
#include "engine/assets/PrefabAsset.h"
#include "engine/scenes/ComponentRegistry.h"
#include "engine/scenes/SceneFileError.h"
#include "script/Class.h"
#include "script/ClassInfo.h"
#include "script/LuaValue.h"
#include "script/ScriptError.h"
#include "script/State.h"
#include "script/StateCore.h"
#include "script/VarArgs.h"

namespace rf::faces {

using namespace engine;
using script::Class;
using script::LuaValue;

namespace {

// A component kind as scripts name it: the class's global table or its name. Null when no kind of
// that name is registered (the lookups then find nothing).
const ComponentKind* KindOf(const LuaValue& kind) {
    // Without a running engine there are no kinds to search. This test comes before the type
    // checks, so even a malformed argument gives null then instead of an error.
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    if (kind.Type() == LUA_TSTRING) return engine->Kinds().Find(kind.String());
    if (kind.Type() == LUA_TTABLE) {
        // A table counts as a kind when the script state knows it as a bound class. Another table,
        // such as {}, finds no ClassInfo and gives null, while a number or nil goes on to the
        // throw below.
        script::StateCore* core = script::StateCore::From(kind.Thread());
        script::ClassInfo* cls = core ? core->FindClassByTable(kind.Thread(), kind.Index()) : nullptr;
        // Script class and registered kind are joined by name alone: the Transform table is looked
        // up as "Transform". A class bound under a name other than its kind's would not be found
        // through its table.
        return cls ? engine->Kinds().Find(std::string_view(cls->Name())) : nullptr;
    }
    // Reached by values that are neither string nor table: GetComponent(5) fails with "a component
    // kind (class table or name) expected, got number".
    throw script::ScriptError(std::string("a component kind (class table or name) expected, got ") +
                              lua_typename(kind.Thread(), kind.Type()));
}

// KindOf runs before g is tested, so an argument of the wrong type throws even when there is no
// game object. A null object or an unknown kind gives null.
Component* Get(const GameObject* g, const LuaValue& kind) {
    const ComponentKind* k = KindOf(kind);
    return g && k ? g->GetComponent(*k) : nullptr;
}
Component* GetInChildren(const GameObject* g, const LuaValue& kind, bool includeInactive) {
    const ComponentKind* k = KindOf(kind);
    return g && k ? g->GetComponentInChildren(*k, includeInactive) : nullptr;
}
// Makes the same tests as Get, but finding nothing gives an empty list, so the result can be
// looped over without a null check.
std::vector<Component*> GetAllInChildren(const GameObject* g, const LuaValue& kind, bool includeInactive) {
    const ComponentKind* k = KindOf(kind);
    return g && k ? g->GetComponentsInChildren(*k, includeInactive) : std::vector<Component*>{};
}
// Stricter than the lookups: an unknown kind throws instead of giving null, since a null here
// would only show up later, away from the call that caused it.
Component* Add(GameObject& g, const LuaValue& kind) {
    const ComponentKind* k = KindOf(kind);
    if (!k) {
        // Only a string argument carries a name to report; for a class table the message ends in
        // "that class".
        std::string name = kind.Type() == LUA_TSTRING ? std::string(kind.String()) : "that class";
        throw script::ScriptError("AddComponent: no component kind " + name);
    }
    // A kind can be registered and found by lookups and still refuse creation by kind, so this is
    // asked before AddComponent is called.
    if (!k->CanCreate()) throw script::ScriptError("AddComponent: " + k->Name() + " cannot be added by kind");
    return g.AddComponent(*k);
}

// A template's tree does not build: the script sees why, as a Lua error.
GameObject* InstantiatePrefab(const std::shared_ptr<PrefabAsset>& prefab, Transform* parent) {
    // A null template gives a null object, not an error; the catch blocks below are for templates
    // that exist but fail to build.
    if (!prefab) return nullptr;
    try {
        return prefab->Instantiate(parent);
    } catch (const SceneFileError& e) {
        throw script::ScriptError(std::string("Instantiate: ") + e.what());
    } catch (const std::logic_error& e) {
        // std::logic_error takes in its standard children, such as std::invalid_argument and
        // std::out_of_range. Exceptions of unrelated types pass through this function unchanged.
        throw script::ScriptError(std::string("Instantiate: ") + e.what());
    }
}

// Gathers the layer names from a variable argument list, counted from 0. An argument that yields
// no string is skipped, so the mask is built from the remaining names.
std::int32_t MaskOf(script::VarArgs names) {
    std::vector<std::string> list;
    for (int i = 0; i < names.Count(); ++i)
        if (auto name = names.Get<std::string>(i)) list.push_back(*name);
    return LayerMask::GetMask(list);
}

}  // namespace

// Binds the scene classes with each base ahead of the classes built on it: Object, Component,
// Behaviour, Transform, then GameObject. Classes bound elsewhere, such as RectTransform and
// AudioSource, name these as their bases.
void RegisterScene(script::State& state) {
    Class<Object>(state, "Object").Property<&Object::IsAlive>("isAlive");

    // The lookups on a component start from its game object and use the same helpers as those on
    // GameObject, so both give the same answer for the same kind.
    Class<Component>(state, "Component")
        .Base<Object>()
        .Property<&Component::gameObject>("gameObject")
        .Property<&Component::transform>("transform")
        .Property<&Component::name>("name")
        .Property<&Component::tag>("tag")
        .Method<&Component::isActiveAndEnabled>("isActiveAndEnabled")
        .Method("GetComponent", [](Component& c, LuaValue kind) { return Get(c.gameObject(), kind); })
        .Method("GetComponentInChildren",
                [](Component& c, LuaValue kind, bool includeInactive) {
                    return GetInChildren(c.gameObject(), kind, includeInactive);
                })
        .Method("GetComponentsInChildren", [](Component& c, LuaValue kind, bool includeInactive) {
            return GetAllInChildren(c.gameObject(), kind, includeInactive);
        });

    Class<Behaviour>(state, "Behaviour")
        .Base<Component>()
        .Property<&Behaviour::enabled, &Behaviour::SetEnabled>("enabled");

    // Assigning `parent` and calling SetParent with one argument both pass true as the second
    // argument. A script that wants false has to use the two-argument SetParent.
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

    // The Instantiate overloads differ by what is copied: a live GameObject goes straight to the
    // engine, a PrefabAsset goes through InstantiatePrefab, which turns build failures into script
    // errors. New without a name uses "New Game Object".
    Class<GameObject>(state, "GameObject")
        .Base<Object>()
        .Function("New", [](std::string name) { return GameObject::Create(std::move(name)); })
        .Function("New", [] { return GameObject::Create("New Game Object"); })
        .Function("Instantiate", [](GameObject* original) { return GameObject::Instantiate(original); })
        .Function("Instantiate", [](GameObject* original,
                                    Transform* parent) { return GameObject::Instantiate(original, parent); })
        .Function("Instantiate",
                  [](std::shared_ptr<PrefabAsset> prefab) { return InstantiatePrefab(prefab, nullptr); })
        .Function("Instantiate", [](std::shared_ptr<PrefabAsset> prefab,
                                    Transform* parent) { return InstantiatePrefab(prefab, parent); })
        .Function<&GameObject::Find>("Find")
        .Function<&GameObject::FindWithTag>("FindWithTag")
        .Function<&GameObject::FindGameObjectsWithTag>("FindGameObjectsWithTag")
        .Function("Destroy",
                  [](GameObject* o) {
                      // A null object is ignored, so a script may destroy a reference that is
                      // already empty.
                      if (o) GameObject::Destroy(o);
                  })
        .Function("Destroy",
                  [](Component* c) {
                      // Hands over the component itself, not the game object that carries it.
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
        .Method<&GameObject::CompareTag>("CompareTag")
        .Method("GetComponent", [](GameObject& g, LuaValue kind) { return Get(&g, kind); })
        .Method("AddComponent", [](GameObject& g, LuaValue kind) { return Add(g, kind); })
        .Method("GetComponentInChildren",
                [](GameObject& g, LuaValue kind, bool includeInactive) {
                    return GetInChildren(&g, kind, includeInactive);
                })
        .Method("GetComponentsInChildren", [](GameObject& g, LuaValue kind, bool includeInactive) {
            return GetAllInChildren(&g, kind, includeInactive);
        });

    // Bound without a C++ type, so there are no instances, just functions on a table. GetMask
    // takes its names as separate arguments, not as a list.
    Class<>(state, "LayerMask")
        .Function<&LayerMask::NameToLayer>("NameToLayer")
        .Function<&LayerMask::LayerToName>("LayerToName")
        .Function("GetMask", [](script::VarArgs names) { return MaskOf(names); });
}

}  // namespace rf::faces
