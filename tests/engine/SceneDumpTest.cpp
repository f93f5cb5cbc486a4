/*
 * Builds a small object tree, has the engine write it to a JSON file, and checks the parsed
 * result. The tree covers nesting, a tag, a layer, an inactive object, a disabled component and an
 * object kept across scene loads. Lists in the dump follow creation order, which is why the checks
 * can use fixed indexes.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>

#include "engine/AtomicFile.h"
#include "support/EngineFixture.h"

namespace rf::engine::testing {
namespace {

// A component with a field of its own: KindName supplies the dump's "kind", and DumpState adds its
// text beside the common entries. The non-ASCII text has to come through writing and parsing
// unchanged.
class Label : public Behaviour {
  public:
    const char* KindName() const override { return "Label"; }
    void DumpState(nlohmann::json& out) const override { out["text"] = text; }
    std::string text = "遊戲版本：1.5";
};

class SceneDumpTest : public EngineTest {};

TEST_F(SceneDumpTest, WritesScenesObjectsComponentsAndChildren) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->SetLayer(5);
    GameObject* title = GameObject::Create("Title", canvas->transform());
    title->SetTag("Header");
    title->transform()->SetLocalPosition({1, 2, 3});
    title->transform()->SetLocalEulerAngles({0, 0, 90});
    title->AddComponent<Label>()->SetEnabled(false);
    GameObject* hidden = GameObject::Create("Hidden", canvas->transform());
    hidden->SetActive(false);
    // Moves the object out of the main scene, so it is listed under a second scene of its own.
    GameObject::DontDestroyOnLoad(GameObject::Create("GameManager"));
    Steps(2);

    auto path = std::filesystem::temp_directory_path() / ("rf_dump_" + std::to_string(::getpid()) + ".json");
    engine->DumpScenes(path);
    auto dump = nlohmann::json::parse(ReadFileBytes(path));
    // Removed before the checks, since a failing ASSERT leaves the test at once and would leave
    // the file behind.
    std::filesystem::remove(path);

    EXPECT_EQ(dump["frame"], 2);
    // The sizes are asserted before indexing, because operator[] on a non-const JSON array adds
    // null entries for an index past its end instead of failing.
    ASSERT_EQ(dump["scenes"].size(), 2u);
    EXPECT_EQ(dump["scenes"][0]["name"], "Main");
    EXPECT_EQ(dump["scenes"][1]["name"], "DontDestroyOnLoad");
    EXPECT_EQ(dump["scenes"][1]["objects"][0]["name"], "GameManager");

    auto& c = dump["scenes"][0]["objects"][0];
    EXPECT_EQ(c["name"], "Canvas");
    EXPECT_EQ(c["layer"], 5);
    EXPECT_EQ(c["tag"], "Untagged");
    EXPECT_EQ(c["activeSelf"], true);
    ASSERT_EQ(c["children"].size(), 2u);
    auto& t = c["children"][0];
    EXPECT_EQ(t["name"], "Title");
    EXPECT_EQ(t["tag"], "Header");
    // The Transform comes first although the test never added it; the label follows.
    ASSERT_EQ(t["components"].size(), 2u);
    EXPECT_EQ(t["components"][0]["kind"], "Transform");
    EXPECT_EQ(t["components"][0]["enabled"], true);
    EXPECT_EQ(t["components"][0]["localPosition"], (nlohmann::json{{"x", 1}, {"y", 2}, {"z", 3}}));
    EXPECT_NEAR(t["components"][0]["localEulerAngles"]["z"].get<double>(), 90, 1e-3);
    EXPECT_EQ(t["components"][0]["localScale"]["x"], 1);
    EXPECT_EQ(t["components"][1]["kind"], "Label");
    EXPECT_EQ(t["components"][1]["enabled"], false);
    EXPECT_EQ(t["components"][1]["text"], "遊戲版本：1.5");
    // An object without children has an empty array, not a missing or null entry.
    EXPECT_EQ(t["children"], nlohmann::json::array());
    // Inactive objects are still dumped, marked by their two flags.
    auto& h = c["children"][1];
    EXPECT_EQ(h["activeSelf"], false);
    EXPECT_EQ(h["activeInHierarchy"], false);
}

}  // namespace
}  // namespace rf::engine::testing
