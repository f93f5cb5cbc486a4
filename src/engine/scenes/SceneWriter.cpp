/*
 * Walks an object and its descendants depth first and writes each as one JSON node in the shape
 * SceneBuild reads. Registered components go out field by field, with this writer as the context
 * that turns object pointers into path references. The scene of the starting object is kept in
 * scene_ for the whole walk, so one writer handles one WriteObject call at a time.
 */
#include "engine/scenes/SceneWriter.h"

#include <nlohmann/json.hpp>

#include <string>

#include "engine/GameObject.h"
#include "engine/scenes/ComponentRegistry.h"

namespace rf::engine {

void SceneWriter::WriteObject(const GameObject& object, nlohmann::json& out) const {
    // Must be set before the walk, since RefTo compares each target's scene with it.
    scene_ = object.scene();
    Write(object, out);
}

void SceneWriter::Write(const GameObject& object, nlohmann::json& out) const {
    out = nlohmann::json::object();
    out["name"] = object.name();
    out["activeSelf"] = object.activeSelf();
    out["activeInHierarchy"] = object.activeInHierarchy();
    out["tag"] = object.tag();
    out["layer"] = object.layer();
    nlohmann::json components = nlohmann::json::array();
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        const Component* c = object.ComponentAt(i);
        if (!c || !c->IsAlive()) continue;
        nlohmann::json state = nlohmann::json::object();
        if (const ComponentKind* kind = kinds_.KindOf(*c)) {
            kind->ForEachField([&](const FieldInfo& field) { field.write(*c, state[field.name], *this); });
            // Written after the fields, as is "enabled" below, so that neither can be overwritten
            // by a field or a DumpState entry of the same name.
            state["kind"] = kind->Name();
        } else {
            c->DumpState(state);
            state["kind"] = c->KindName();
        }
        state["enabled"] = c->IsEnabledSelf();
        components.push_back(std::move(state));
    }
    out["components"] = std::move(components);
    nlohmann::json children = nlohmann::json::array();
    Transform* t = object.transform();
    for (int i = 0; i < t->childCount(); ++i) {
        const GameObject* child = t->GetChild(i)->gameObject();
        nlohmann::json node;
        Write(*child, node);
        children.push_back(std::move(node));
    }
    out["children"] = std::move(children);
}

nlohmann::json SceneWriter::RefTo(const GameObject* object) const {
    // A dead target or one in another scene becomes null, as no path in this scene could find it
    // again.
    if (!object || !object->IsAlive() || object->scene() != scene_) return nullptr;
    // Built from the object upwards: "Slider" becomes "UILoading/Slider", then
    // "UI/UILoading/Slider", the form Walk in SceneBuild uses for its paths.
    std::string path = object->name();
    for (Transform* t = object->transform()->parent(); t; t = t->parent())
        path = t->gameObject()->name() + "/" + path;
    return {{"ref", path}};
}

}  // namespace rf::engine
