// Loading a scene file through the registered fields against building the same objects by hand.
//
// ui.scene_load_vs_direct: a generated scene of 10,000 objects carrying 25,000 components (every
// object's transform entry, a shadow on each, a canvas group on every second one), held in memory.
// The product is the scene loader (parse, check the whole file, build asleep, attach, wake). The
// anchor parses the same text with nlohmann-json and makes the same objects and components with
// direct calls, reading each value straight from the parsed document. Both build into the same engine;
// the objects are destroyed outside the timed part.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/scenes/ComponentRegistry.h"
#include "engine/scenes/SceneLoader.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Shadow.h"

using namespace rf;
using namespace rf::engine;

namespace {

constexpr int ROOTS = 100;
constexpr int CHILDREN = 99;  // 100 roots with 99 children each: 10,000 objects

std::string MakeScene() {
    nlohmann::json objects = nlohmann::json::array();
    int n = 0;
    auto object = [&n](const std::string& name) {
        nlohmann::json components = nlohmann::json::array();
        components.push_back({{"kind", "Transform"},
                              {"localPosition", {{"x", n * 0.5}, {"y", n * 0.25}, {"z", 0}}},
                              {"localScale", {{"x", 1}, {"y", 1}, {"z", 1}}}});
        components.push_back({{"kind", "Shadow"},
                              {"effectColor", {{"r", 0}, {"g", 0}, {"b", 0}, {"a", 0.5}}},
                              {"effectDistance", {{"x", 1 + n % 3}, {"y", -1}}}});
        if (n % 2 == 0)
            components.push_back({{"kind", "CanvasGroup"}, {"alpha", 0.75}, {"interactable", n % 4 == 0}});
        ++n;
        return nlohmann::json{
            {"name", name}, {"components", std::move(components)}, {"children", nlohmann::json::array()}};
    };
    for (int r = 0; r < ROOTS; ++r) {
        nlohmann::json root = object("Root" + std::to_string(r));
        for (int c = 0; c < CHILDREN; ++c) root["children"].push_back(object("Item" + std::to_string(c)));
        objects.push_back(std::move(root));
    }
    return nlohmann::json{{"name", "Bench"}, {"objects", std::move(objects)}}.dump();
}

Vector3 V3(const nlohmann::json& j) {
    return {j["x"].get<float>(), j["y"].get<float>(), j["z"].get<float>()};
}

void BuildDirect(const nlohmann::json& node, Transform* parent) {
    GameObject* g = GameObject::Create(node["name"].get<std::string>(), parent);
    for (const auto& c : node["components"]) {
        const std::string& kind = c["kind"].get_ref<const std::string&>();
        if (kind == "Transform") {
            g->transform()->SetLocalPosition(V3(c["localPosition"]));
            g->transform()->SetLocalScale(V3(c["localScale"]));
        } else if (kind == "Shadow") {
            auto* s = g->AddComponent<Shadow>();
            const auto& col = c["effectColor"];
            s->SetEffectColor(
                {col["r"].get<float>(), col["g"].get<float>(), col["b"].get<float>(), col["a"].get<float>()});
            const auto& d = c["effectDistance"];
            s->SetEffectDistance({d["x"].get<float>(), d["y"].get<float>()});
        } else if (kind == "CanvasGroup") {
            auto* cg = g->AddComponent<CanvasGroup>();
            cg->SetAlpha(c["alpha"].get<float>());
            cg->SetInteractable(c["interactable"].get<bool>());
        }
    }
    for (const auto& child : node["children"]) BuildDirect(child, g->transform());
}

void Clear(Engine& engine) {
    for (GameObject* root : engine.ActiveScene().GetRootGameObjects()) GameObject::DestroyImmediate(root);
}

}  // namespace

int main() {
    Settings settings;
    settings.clock = EClockMode::Fixed;
    Engine engine(settings);
    const std::string text = MakeScene();
    SceneLoader loader(engine.Kinds());

    const int reps = bench::Repetitions(15);
    bench::Pair pair("nlohmann-json parse + direct calls", "scene loader");
    pair.Run(
        reps,
        [&] {
            auto s = bench::Measure([&] {
                nlohmann::json doc = nlohmann::json::parse(text);
                for (const auto& root : doc["objects"]) BuildDirect(root, nullptr);
            });
            Clear(engine);
            return s;
        },
        [&] {
            auto s = bench::Measure([&] { loader.InstantiateText(text, "bench.json"); });
            if (engine.ActiveScene().rootCount() != ROOTS)
                std::fprintf(stderr, "the loader built the wrong tree\n");
            Clear(engine);
            return s;
        });
    pair.PrintTimes();
    bench::PrintFigure("ui.scene_load_vs_direct", pair.Cost(), "<=", 1.5,
                       "(10,000 objects, 25,000 components, " + std::to_string(text.size() / 1024) +
                           " KiB of JSON in memory)");
    return 0;
}
