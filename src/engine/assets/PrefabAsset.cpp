/*
 * Builds object trees from a stored JSON template. Instantiate checks for an engine, a living
 * asset and a single root, in that order, then hands the document to a SceneLoader made for that
 * one call.
 */
#include "engine/assets/PrefabAsset.h"

#include <stdexcept>
#include <string>

#include "engine/Engine.h"
#include "engine/scenes/SceneFileError.h"
#include "engine/scenes/SceneLoader.h"

namespace rf::engine {

PrefabAsset::PrefabAsset(std::string path, core::EAssetType type, nlohmann::json scene)
    : Asset(std::move(path), type), scene_(std::move(scene)) {}

GameObject* PrefabAsset::Instantiate(Transform* parent) const {
    Engine* engine = Engine::Current();
    if (!engine) throw std::logic_error("instantiating a prefab needs a running Engine");
    if (!IsAlive()) throw std::logic_error("prefab " + path() + " was destroyed");
    // Checked before the loader runs, so a template with several roots builds nothing at all.
    const auto objects = scene_.find("objects");
    // A missing or non-array "objects" counts as 0 roots and is refused like a template with two.
    std::size_t roots = objects != scene_.end() && objects->is_array() ? objects->size() : 0;
    if (roots != 1)
        throw SceneFileError(path(), "", "objects",
                             "a template holds one root object, this one has " + std::to_string(roots));
    // front() relies on the check above: one root in, one object out.
    return SceneLoader(engine->Kinds()).InstantiateDocument(scene_, path(), parent).front();
}

}  // namespace rf::engine
