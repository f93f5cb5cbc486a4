/*
 * Drives a fresh SceneBuild for each request, whether the source is a file, text or ready JSON.
 * Requests that build anything look up the engine before parsing, and the active scene is touched
 * only after Check and Build have succeeded. The variants differ in whether the document must name
 * its scene and in where its roots are attached.
 */
#include "engine/scenes/SceneLoader.h"

#include <exception>
#include <string>

#include "engine/AtomicFile.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/scenes/SceneBuild.h"

namespace rf::engine {
namespace {

// Turns a read failure into a SceneFileError, so callers handle an unreadable file like a
// malformed one.
std::string ReadSource(const std::filesystem::path& file) {
    try {
        return ReadFileBytes(file);
    } catch (const std::exception& e) {
        throw SceneFileError(file.string(), "", "", std::string("cannot read: ") + e.what());
    }
}

// Throws logic_error, not SceneFileError, because a missing engine is a mistake of the caller and
// not of the file.
Engine& RequireEngine() {
    Engine* engine = Engine::Current();
    if (!engine) throw std::logic_error("loading a scene needs a running Engine");
    return *engine;
}

}  // namespace

Scene& SceneLoader::LoadScene(const std::filesystem::path& file) const {
    return LoadSceneText(ReadSource(file), file.string());
}

Scene& SceneLoader::LoadSceneText(std::string_view text, std::string_view sourceName) const {
    Engine& engine = RequireEngine();
    SceneBuild build(kinds_, std::string(sourceName));
    build.Parse(text);
    build.Check(true);
    build.Build();
    // Comes after Build on purpose: a file that is refused leaves the current scene in place.
    Scene& scene = engine.LoadScene(build.SceneName());
    build.Attach(scene, nullptr);
    return scene;
}

std::vector<GameObject*> SceneLoader::Instantiate(const std::filesystem::path& file,
                                                  Transform* parent) const {
    return InstantiateText(ReadSource(file), file.string(), parent);
}

std::vector<GameObject*> SceneLoader::InstantiateText(std::string_view text, std::string_view sourceName,
                                                      Transform* parent) const {
    Engine& engine = RequireEngine();
    SceneBuild build(kinds_, std::string(sourceName));
    build.Parse(text);
    build.Check(false);
    build.Build();
    return build.Attach(engine.ActiveScene(), parent);
}

std::vector<GameObject*> SceneLoader::InstantiateDocument(const nlohmann::json& document,
                                                          std::string_view sourceName,
                                                          Transform* parent) const {
    Engine& engine = RequireEngine();
    SceneBuild build(kinds_, std::string(sourceName));
    // Adopt takes its argument by value, so the build works on its own copy and its entries do not
    // point into the caller's document.
    build.Adopt(document);
    build.Check(false);
    build.Build();
    return build.Attach(engine.ActiveScene(), parent);
}

void SceneLoader::CheckText(std::string_view text, std::string_view sourceName) const {
    SceneBuild build(kinds_, std::string(sourceName));
    build.Parse(text);
    // Passing false lets the text of a prefab through too; a missing scene name is not reported
    // here.
    build.Check(false);
}

}  // namespace rf::engine
