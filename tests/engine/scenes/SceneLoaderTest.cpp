#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/scenes/ComponentRegistry.h"
#include "engine/scenes/SceneLoader.h"
#include "support/EngineFixture.h"

namespace rf::engine::testing {
namespace {

enum class EFacing { North, East, South };
constexpr auto FACING_NAMES =
    core::EnumNames<EFacing>({{"North", EFacing::North}, {"East", EFacing::East}, {"South", EFacing::South}});

std::vector<std::string>* journal = nullptr;

class Marker : public Behaviour {
  public:
    const char* KindName() const override { return "Marker"; }
    void Awake() override {
        // Every object of the file is in place before the first wake.
        if (journal) journal->push_back(label + (GameObject::Find("Last") ? "+" : "-"));
    }
    std::string label;
    int count = 0;
    float speed = 0;
    bool flag = false;
    Vector3 offset;
    Color tint{1, 1, 1, 1};
    EFacing facing = EFacing::North;
    GameObject* target = nullptr;
    Marker* peer = nullptr;
    int Awakened() const { return 7; }
};

class SceneLoaderTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine->Kinds()
            .Register<Marker>("Marker")
            .Base<Behaviour>()
            .Field("label", &Marker::label)
            .Field("count", &Marker::count)
            .Field("speed", &Marker::speed)
            .Field("flag", &Marker::flag)
            .Field("offset", &Marker::offset)
            .Field("tint", &Marker::tint)
            .Field(
                "facing", [](const Marker& m) { return m.facing; },
                [](Marker& m, EFacing f) { m.facing = f; }, FACING_NAMES)
            .Field("target", &Marker::target)
            .Field("peer", &Marker::peer)
            .ReadOnly("awakened", &Marker::Awakened);
        journal = &wakes;
    }
    void TearDown() override {
        journal = nullptr;
        EngineTest::TearDown();
    }
    std::vector<GameObject*> Load(const std::string& text) {
        return SceneLoader(engine->Kinds()).InstantiateText(text, "test.json");
    }
    std::size_t RootCount() { return engine->ActiveScene().rootCount(); }

    std::vector<std::string> wakes;
};

const char* TREE = R"({"name": "Test", "objects": [
  {"name": "First", "layer": 5, "tag": "Player", "components": [
      {"kind": "Transform", "localPosition": {"x": 1, "y": 2, "z": 3}},
      {"kind": "Marker", "label": "a", "count": 4, "speed": 1.5, "flag": true,
       "offset": {"x": 0, "y": 1, "z": 0}, "tint": {"r": 1, "g": 0, "b": 0},
       "facing": "South", "target": {"ref": "Last/Inner"}, "peer": {"ref": "Last/Inner"}, "awakened": 99}],
   "children": [{"name": "Hidden", "activeSelf": false,
                 "components": [{"kind": "Marker", "label": "hidden"}]}]},
  {"name": "Last", "children": [{"name": "Inner", "components": [{"kind": "Marker", "label": "b", "enabled": false}]}]}
]})";

TEST_F(SceneLoaderTest, BuildsTheTreeWithItsFieldsAndReferences) {
    auto roots = Load(TREE);
    ASSERT_EQ(roots.size(), 2u);
    GameObject* first = roots[0];
    EXPECT_EQ(first->layer(), 5);
    EXPECT_EQ(first->tag(), "Player");
    EXPECT_EQ(first->transform()->localPosition(), (Vector3{1, 2, 3}));
    auto* m = first->GetComponent<Marker>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->label, "a");
    EXPECT_EQ(m->count, 4);
    EXPECT_FLOAT_EQ(m->speed, 1.5f);
    EXPECT_TRUE(m->flag);
    EXPECT_EQ(m->tint.a, 1.0f);  // alpha left out means opaque
    EXPECT_EQ(m->facing, EFacing::South);
    GameObject* inner = GameObject::Find("Last/Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(m->target, inner);
    EXPECT_EQ(m->peer, inner->GetComponent<Marker>());
    EXPECT_FALSE(inner->GetComponent<Marker>()->enabled());
    // Woken depth first in file order, every object already attached; the inactive one sleeps on.
    EXPECT_EQ(wakes, (std::vector<std::string>{"a+", "b+"}));
    GameObject* hidden = first->transform()->GetChild(0)->gameObject();
    EXPECT_FALSE(hidden->activeInHierarchy());
    hidden->SetActive(true);
    EXPECT_EQ(wakes.back(), "hidden+");
}

TEST_F(SceneLoaderTest, ADumpLoadsBackIntoTheSameTree) {
    Load(TREE);
    nlohmann::json first;
    engine->DumpScenes(first);
    nlohmann::json scene = first["scenes"][0];
    EXPECT_EQ(scene["objects"][0]["components"][1]["awakened"], 7);
    EXPECT_EQ(scene["objects"][0]["components"][1]["facing"], "South");
    EXPECT_EQ(scene["objects"][0]["components"][1]["target"], (nlohmann::json{{"ref", "Last/Inner"}}));

    SceneLoader(engine->Kinds()).LoadSceneText(scene.dump(), "dump.json");
    nlohmann::json second;
    engine->DumpScenes(second);
    EXPECT_EQ(second["scenes"][0], scene);
}

TEST_F(SceneLoaderTest, BadFilesNameTheFileObjectAndFieldAndLeaveNothing) {
    struct Case {
        const char* text;
        const char* needle;
    };
    const Case cases[] = {
        {"{\"name\": \"x\", \"objects\": [", "\"test.json\": not JSON"},
        {R"({"objects": [{"name": "A", "components": [{"kind": "Nope"}]}]})",
         "object \"A\", field \"kind\": unknown component kind \"Nope\""},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"kind": "Marker", "colour": 1}]}]}]})",
         "object \"A/B\", field \"Marker.colour\": unknown field"},
        {R"({"objects": [{"name": "A", "components": [{"kind": "Marker", "count": "four"}]}]})",
         "object \"A\", field \"Marker.count\": expected an integer, got a string"},
        {R"({"objects": [{"name": "A", "components": [{"kind": "Marker", "count": 1.5}]}]})",
         "field \"Marker.count\": expected an integer"},
        {R"({"objects": [{"name": "A", "components": [{"kind": "Marker", "offset": {"x": 1, "y": 2}}]}]})",
         "field \"Marker.offset\": expected a vector"},
        {R"({"objects": [{"name": "A", "components": [{"kind": "Marker", "facing": "Up"}]}]})",
         "\"Up\" is none of North, East, South"},
        {R"({"objects": [{"name": "A", "components": [{"kind": "Marker", "target": {"ref": "B"}}]}]})",
         "object \"A\", field \"Marker.target\": no object \"B\" in the file"},
        {R"({"objects": [{"name": "A", "components": [{"kind": "Marker", "peer": {"ref": "B"}}]}, {"name": "B"}]})",
         "field \"Marker.peer\": object \"B\" has no Marker"},
        {R"({"objects": [{"name": "A", "components": [{"kind": "Behaviour"}]}]})", "cannot be added by kind"},
        {R"({"objects": [{"name": "A", "visible": true}]})", "object \"A\", field \"visible\": unknown key"},
        {R"({"objects": [{"name": "A", "activeSelf": 1}]})", "field \"activeSelf\": expected a boolean"},
        {R"({"objects": [{"components": []}]})", "an object without \"name\""},
        {R"({"objects": {}})", "field \"objects\": expected an array"},
        {R"([1, 2])", "expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Load(c.text);
            ADD_FAILURE() << "loaded";
        } catch (const SceneFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.needle), std::string::npos) << e.what();
        }
        EXPECT_EQ(RootCount(), 0u);
        EXPECT_TRUE(wakes.empty());
    }
    // A good object before the bad one is not left behind either.
    EXPECT_THROW(Load(R"({"objects": [{"name": "Good", "components": [{"kind": "Marker"}]},
                                      {"name": "Bad", "components": [{"kind": "Marker", "flag": 0}]}]})"),
                 SceneFileError);
    EXPECT_EQ(RootCount(), 0u);
    EXPECT_TRUE(wakes.empty());
    EXPECT_EQ(GameObject::Find("Good"), nullptr);
}

TEST_F(SceneLoaderTest, SceneFilesReplaceTheActiveSceneAndNeedAName) {
    GameObject::Create("Old");
    SceneLoader loader(engine->Kinds());
    EXPECT_THROW(loader.LoadSceneText(R"({"objects": []})", "s.json"), SceneFileError);
    EXPECT_NE(GameObject::Find("Old"), nullptr);
    Scene& scene = loader.LoadSceneText(R"({"name": "Start", "objects": [{"name": "New"}]})", "s.json");
    EXPECT_EQ(scene.name(), "Start");
    EXPECT_EQ(GameObject::Find("Old"), nullptr);
    EXPECT_NE(GameObject::Find("New"), nullptr);
}

TEST_F(SceneLoaderTest, PrefabsGoUnderTheirParent) {
    GameObject* holder = GameObject::Create("Holder");
    auto roots =
        SceneLoader(engine->Kinds())
            .InstantiateText(
                R"({"objects": [{"name": "Item", "components": [{"kind": "Marker", "label": "i"}]}]})",
                "p.json", holder->transform());
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->transform()->parent(), holder->transform());
    EXPECT_EQ(GameObject::Find("Holder/Item"), roots[0]);
    EXPECT_EQ(wakes, (std::vector<std::string>{"i-"}));
}

TEST_F(SceneLoaderTest, DeepNestingIsRefused) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < 300; ++i) text += R"({"name": "n", "children": [)";
    for (int i = 0; i < 300; ++i) text += "]}";
    text += "]}";
    EXPECT_THROW(Load(text), SceneFileError);
    EXPECT_EQ(RootCount(), 0u);
}

}  // namespace
}  // namespace rf::engine::testing
