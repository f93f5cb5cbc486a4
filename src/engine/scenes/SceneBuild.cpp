/*
 * Turns one JSON document into objects by way of a flat list of entries, which Walk fills with
 * each parent ahead of its children. Structure and component kinds are checked during that walk,
 * field values in a second pass; building then runs twice over the same list, first to create,
 * then to set fields. Every stage reads what the one before it stored, so Parse or Adopt, Check,
 * Build and Attach must run in that order, once per instance. The entries point into document_,
 * which therefore must not change after Check.
 */
#include "engine/scenes/SceneBuild.h"

#include <exception>
#include <utility>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/scenes/ComponentRegistry.h"
#include "engine/scenes/FieldCodec.h"
#include "engine/scenes/SceneFileError.h"

namespace rf::engine {
namespace {

// Deeper trees than this are refused rather than walked (a hostile file could nest far deeper).
constexpr int MAX_DEPTH = 200;

// Returns a pointer into the given object, valid as long as that object is unchanged, or null when
// the key is absent. A key present with the value null still gives a non-null pointer, so callers
// test its type separately.
const nlohmann::json* Member(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

// The registry is held by reference and must outlive the build. Transform has to be registered,
// because later steps compare kinds with transformKind_ by pointer and call through it.
SceneBuild::SceneBuild(const ComponentRegistry& kinds, std::string sourceName)
    : kinds_(kinds), transformKind_(kinds.Find<Transform>()), source_(std::move(sourceName)) {}

// Defined here rather than in the header, where GameObject is only declared: destroying the
// unique_ptr in an entry needs the complete type.
SceneBuild::~SceneBuild() = default;

// An entry of -1 stands for the document itself and leaves the object path empty. Walk passes the
// parent's index while a node has no entry yet, so such an error is reported against the parent.
void SceneBuild::Raise(int entry, const std::string& field, const std::string& reason) const {
    throw SceneFileError(source_, entry >= 0 ? entries_[entry].path : std::string(), field, reason);
}

void SceneBuild::Parse(std::string_view text) {
    try {
        document_ = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        Raise(-1, "", std::string("not JSON: ") + e.what());
    }
}

void SceneBuild::Check(bool sceneFile) {
    if (!document_.is_object()) Raise(-1, "", WrongType("an object {\"name\", \"objects\"}", document_));
    // Unknown keys are refused instead of skipped, so a misspelled key is reported and not
    // silently lost.
    for (auto it = document_.begin(); it != document_.end(); ++it)
        if (it.key() != "name" && it.key() != "objects") Raise(-1, it.key(), "unknown key");
    const nlohmann::json* name = Member(document_, "name");
    if (name && !name->is_string()) Raise(-1, "name", WrongType("a string", *name));
    if (!name && sceneFile) Raise(-1, "name", "a scene file names its scene");
    if (name) sceneName_ = name->get<std::string>();
    const nlohmann::json* objects = Member(document_, "objects");
    if (!objects) Raise(-1, "objects", "missing");
    if (!objects->is_array()) Raise(-1, "objects", WrongType("an array", *objects));
    for (const nlohmann::json& node : *objects) {
        // The size before the walk is the index the root is about to get. If the first root has
        // two children, they fill entries 0 to 2 and the second root is recorded as 3.
        roots_.push_back(static_cast<int>(entries_.size()));
        Walk(node, -1, 0);
    }
    // Fields last: a reference may name any object of the file, before or after its own.
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) CheckFields(i);
}

// Adds one entry for the node and then recurses, which gives depth-first file order. BuildEntry
// depends on this order, as it needs the parent's object to exist already.
void SceneBuild::Walk(const nlohmann::json& node, int parent, int depth) {
    // Roots have depth 0, so a node at depth 200 is accepted and one at 201 is refused before it
    // gets an entry.
    if (depth > MAX_DEPTH) Raise(parent, "children", "objects nested deeper than 200 levels");
    if (!node.is_object()) Raise(parent, parent < 0 ? "objects" : "children", WrongType("an object", node));
    const nlohmann::json* name = Member(node, "name");
    if (!name) Raise(parent, parent < 0 ? "objects" : "children", "an object without \"name\"");
    if (!name->is_string()) Raise(parent, "name", WrongType("a string", *name));

    const int index = static_cast<int>(entries_.size());
    Entry entry;
    entry.node = &node;
    entry.parent = parent;
    entry.path =
        parent < 0 ? name->get<std::string>() : entries_[parent].path + "/" + name->get<std::string>();
    // Must precede the move below, which takes the path out of entry. When siblings share a name,
    // try_emplace keeps the first, so a reference to that path means the earliest such object in
    // the file.
    byPath_.try_emplace(entry.path, index);
    // Growing the vector can move its elements, which is why the walk carries indices and holds no
    // reference to an entry across the recursion.
    entries_.push_back(std::move(entry));

    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& value = *it;
        // The name was checked above; components and children are checked below. activeInHierarchy
        // is accepted because SceneWriter emits it, but its value is not read here.
        if (key == "name" || key == "activeInHierarchy" || key == "components" || key == "children") continue;
        if (key == "activeSelf") {
            if (!value.is_boolean()) Raise(index, key, WrongType("a boolean", value));
        } else if (key == "tag") {
            if (!value.is_string()) Raise(index, key, WrongType("a string", value));
        } else if (key == "layer") {
            // The integer test comes first because get would convert other numbers. 0 and 31 pass;
            // 32, -1 and 3.0 are refused, the last being a float in JSON.
            if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > 31)
                Raise(index, key, "expected an integer from 0 to 31");
        } else {
            Raise(index, key, "unknown key");
        }
    }
    CheckComponents(index);
    if (const nlohmann::json* children = Member(node, "children")) {
        if (!children->is_array()) Raise(index, "children", WrongType("an array", *children));
        for (const nlohmann::json& child : *children) Walk(child, index, depth + 1);
    }
}

// Records one kind per component of the file, in file order. CheckFields, BuildEntry and
// ApplyFields walk the same array again and pair components with kinds by position alone, so no
// component may be skipped here.
void SceneBuild::CheckComponents(int index) {
    const nlohmann::json* components = Member(*entries_[index].node, "components");
    if (!components) return;
    if (!components->is_array()) Raise(index, "components", WrongType("an array", *components));
    bool transformSeen = false;
    for (const nlohmann::json& c : *components) {
        if (!c.is_object()) Raise(index, "components", WrongType("an object {\"kind\", ...}", c));
        const nlohmann::json* kindName = Member(c, "kind");
        if (!kindName) Raise(index, "components", "a component without \"kind\"");
        if (!kindName->is_string()) Raise(index, "kind", WrongType("a string", *kindName));
        const std::string& name = kindName->get_ref<const std::string&>();
        const ComponentKind* kind = kinds_.Find(std::string_view(name));
        if (!kind) Raise(index, "kind", "unknown component kind \"" + name + "\"");
        if (kind->DerivesFrom(transformKind_)) {
            // Every object has its transform; an entry for it sets its fields.
            if (transformSeen) Raise(index, name, "a second transform");
            // The plain transform comes with the object and is never created from its kind, so
            // only a derived one has to be creatable.
            if (kind != transformKind_ && !kind->CanCreate())
                Raise(index, name, name + " cannot be added by kind");
            transformSeen = true;
        } else if (!kind->CanCreate()) {
            Raise(index, name, name + " cannot be added by kind");
        }
        if (const nlohmann::json* enabled = Member(c, "enabled"); enabled && !enabled->is_boolean())
            Raise(index, name + ".enabled", WrongType("a boolean", *enabled));
        entries_[index].kinds.push_back(kind);
    }
}

// Runs each field's reader with a null target: the value is validated through the same function
// that later sets it, before any component exists.
void SceneBuild::CheckFields(int index) {
    const nlohmann::json* components = Member(*entries_[index].node, "components");
    if (!components) return;
    std::size_t k = 0;
    for (const nlohmann::json& c : *components) {
        const ComponentKind* kind = entries_[index].kinds[k++];
        for (auto it = c.begin(); it != c.end(); ++it) {
            const std::string& key = it.key();
            if (key == "kind" || key == "enabled") continue;
            const FieldInfo* field = kind->FindField(key);
            if (!field) Raise(index, kind->Name() + "." + key, "unknown field");
            // A read-only field has to exist, but its value is neither checked nor applied.
            if (field->readOnly) continue;
            // Drops the message of an earlier field, so that the error raised below belongs to
            // this one.
            ClearError();
            if (!field->read(nullptr, *it, *this)) Raise(index, kind->Name() + "." + key, error());
        }
    }
}

// Works in two modes. During Check it only confirms that the target exists and has the wanted
// component, leaving out null even on success; once applying_ is set it hands out the built
// object.
bool SceneBuild::ReadObjectRef(const nlohmann::json& in, GameObject*& out,
                               const std::type_info* componentType) {
    out = nullptr;
    if (in.is_null()) return true;
    // The size test refuses an object with further keys beside "ref".
    const nlohmann::json* ref = in.is_object() && in.size() == 1 ? Member(in, "ref") : nullptr;
    if (!ref || !ref->is_string())
        return Fail(WrongType("a reference {\"ref\": \"Path/From/Root\"} or null", in));
    std::string_view path = ref->get_ref<const std::string&>();
    // One leading slash is optional: "/UI/UILoading" and "UI/UILoading" find the same entry.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    auto it = byPath_.find(std::string(path));
    if (it == byPath_.end()) return Fail("no object \"" + std::string(path) + "\" in the file");
    // The component test below is not repeated here, since Check has already put the same
    // references through it.
    if (applying_) {
        out = entries_[it->second].object;
        return true;
    }
    if (componentType) {
        const ComponentKind* wanted = kinds_.Find(*componentType);
        // Each object has a transform even if the file lists none, so a reference asking for
        // Transform or a base of it succeeds on an object with no components.
        bool found = wanted && transformKind_->DerivesFrom(wanted);
        for (const ComponentKind* kind : entries_[it->second].kinds)
            found = found || kind->DerivesFrom(wanted);
        if (!found)
            return Fail("object \"" + std::string(path) + "\" has no " +
                        (wanted ? wanted->Name() : "such component"));
    }
    return true;
}

// All objects and components are created before the first field is set, because a field may refer
// to an object later in the file. Setting applying_ between the passes switches ReadObjectRef from
// checking to resolving.
void SceneBuild::Build() {
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) BuildEntry(i);
    applying_ = true;
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) ApplyFields(i);
}

void SceneBuild::BuildEntry(int index) {
    // This reference stays valid because entries_ no longer grows after Check.
    Entry& entry = entries_[index];
    const nlohmann::json& node = *entry.node;
    // The const operator[] requires the key to exist, which Walk has ensured.
    std::unique_ptr<GameObject> owned = GameObject::CreateDetached(node["name"].get<std::string>());
    GameObject* object = owned.get();
    entry.object = object;
    if (const nlohmann::json* tag = Member(node, "tag")) object->SetTag(tag->get<std::string>());
    if (const nlohmann::json* layer = Member(node, "layer")) object->SetLayer(layer->get<int>());
    // Written straight through: the object is asleep and must stay so until it is attached.
    if (const nlohmann::json* active = Member(node, "activeSelf")) object->activeSelf_ = active->get<bool>();
    // Ownership of a child goes to its parent's object, while a root stays in its entry. An
    // exception during the build therefore frees whole trees through the entries.
    if (entry.parent >= 0) {
        entries_[entry.parent].object->AdoptDetached(std::move(owned));
    } else {
        entry.owned = std::move(owned);
    }
    const nlohmann::json* components = Member(node, "components");
    if (!components) return;
    std::size_t k = 0;
    for (const nlohmann::json& c : *components) {
        const ComponentKind* kind = entry.kinds[k++];
        Component* component = nullptr;
        if (kind == transformKind_) {
            component = object->transform();
        } else if (kind->DerivesFrom(transformKind_)) {
            // A rectangle takes the place of the plain transform, keeping its children.
            object->AttachComponent(kind->Create());
            // Fetched again, because attaching the new kind replaces the transform the object
            // started with; the Matches test confirms that the replacement happened.
            component = object->transform();
            if (!kind->Matches(*component)) Raise(index, kind->Name(), "could not replace the transform");
        } else {
            try {
                component = object->AttachComponent(kind->Create());
            } catch (const std::exception& e) {
                // Rethrown as a SceneFileError, so that the message names the file, the object and
                // the kind.
                Raise(index, kind->Name(), e.what());
            }
            if (!component) Raise(index, kind->Name(), "could not be added");
        }
        // Takes effect only on a Behaviour; for other components a valid "enabled" is accepted and
        // ignored.
        if (const nlohmann::json* enabled = Member(c, "enabled"))
            if (auto* behaviour = dynamic_cast<Behaviour*>(component))
                behaviour->SetEnabled(enabled->get<bool>());
        entry.components.push_back(component);
    }
}

void SceneBuild::ApplyFields(int index) {
    Entry& entry = entries_[index];
    const nlohmann::json* components = Member(*entry.node, "components");
    if (!components) return;
    std::size_t k = 0;
    for (const nlohmann::json& c : *components) {
        // The index advances on the next line only, so kind and component come from the same
        // position.
        const ComponentKind* kind = entry.kinds[k];
        Component* component = entry.components[k++];
        for (auto it = c.begin(); it != c.end(); ++it) {
            const std::string& key = it.key();
            if (key == "kind" || key == "enabled") continue;
            // Not tested for null, since CheckFields has already refused unknown names.
            const FieldInfo* field = kind->FindField(key);
            if (field->readOnly) continue;
            ClearError();
            bool ok = false;
            // A value that passed the check can still fail once there is a real component to
            // receive it. An exception leaves ok false and its text becomes the reason raised
            // below.
            try {
                ok = field->read(component, *it, *this);
            } catch (const std::exception& e) {
                Fail(e.what());
            }
            if (!ok) Raise(index, kind->Name() + "." + key, error());
        }
    }
}

// Empties the owned pointer of each root, so it can run only once per build. Roots go in by file
// order, then are marked active, then woken, each in a loop of its own.
std::vector<GameObject*> SceneBuild::Attach(Scene& scene, Transform* parent) {
    std::vector<GameObject*> attached;
    std::vector<Ref<GameObject>> handles;
    for (int root : roots_) {
        GameObject* object = GameObject::AttachDetached(std::move(entries_[root].owned), scene, parent);
        attached.push_back(object);
        handles.emplace_back(object);
    }
    // Everything is in place before the first Awake, so a component may look up any object of the file.
    for (GameObject* object : attached) object->MarkAttachedActive();
    // Waking runs component code that may destroy another root of this file. The handles make that
    // visible, so a root that is gone or about to go is skipped.
    for (auto& handle : handles)
        if (GameObject* object = handle.Get(); object && !object->IsPendingDestroy()) object->WakeAttached();
    return attached;
}

}  // namespace rf::engine
