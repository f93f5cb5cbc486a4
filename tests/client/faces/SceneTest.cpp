// Scene objects, components and transforms as scripts use them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "client/faces/bind.h"
#include "engine/assets/PrefabAsset.h"
#include "script/Stack.h"
#include "support/FaceFixture.h"

namespace rf {
namespace {

class SceneFace : public test::FaceFixture {
  protected:
    // The base SetUp must come first, since Bind works on the state it creates. These tests need
    // only the scene bindings.
    void SetUp() override {
        FaceFixture::SetUp();
        Bind({&faces::RegisterScene});
    }
};

TEST_F(SceneFace, ObjectsTransformsAndHierarchy) {
    // Child indices count from 0, so GetChild(1) is B. Later B sits under A with no offset of its
    // own, which is why moving A to (1, 2, 3) gives B that world position. Deactivating A makes B
    // inactive in the hierarchy too. kept is global so that the checks after this chunk can still
    // reach the destroyed object.
    Run(R"(
        local root = GameObject.New("Root")
        local unnamed = GameObject.New()
        assert(unnamed.name == "New Game Object")
        local a = GameObject.New("A")
        a.transform:SetParent(root.transform)
        local b = GameObject.New("B")
        b.transform:SetParent(root.transform, false)
        assert(root.transform.childCount == 2 and root.transform:GetChild(1) == b.transform)
        assert(root.transform:Find("A") == a.transform and a.transform.parent == root.transform)
        b.transform.parent = a.transform
        assert(root.transform:Find("A/B") == b.transform)
        b.transform:SetAsFirstSibling()
        assert(b.transform:GetSiblingIndex() == 0)
        a.transform.localPosition = {x = 1, y = 2, z = 3}
        local p = b.transform.position
        assert(p.x == 1 and p.y == 2 and p.z == 3)
        a.name = "Renamed"; a.tag = "Player"; a.layer = 5
        assert(a.name == "Renamed" and a:CompareTag("Player") and a.layer == 5)
        assert(GameObject.Find("Renamed") == a and GameObject.FindWithTag("Player") == a)
        assert(#GameObject.FindGameObjectsWithTag("Player") == 1)
        a:SetActive(false)
        assert(not a.activeSelf and not b.activeInHierarchy)
        assert(a.transform.gameObject == a and a.transform.name == "Renamed" and a.transform.isAlive)
        assert(Transform.Find(root.transform, "Renamed") == a.transform)
        GameObject.Destroy(b)
        GameObject.Destroy(nil)
        GameObject.DontDestroyOnLoad(root)
        kept = b
    )");
    // The destruction is checked after a full step. The script still holds its reference then, but
    // IsNull reports it as gone and using it raises an error.
    Steps(1);
    EXPECT_TRUE(Eval<bool>("IsNull(kept)"));
    EXPECT_NE(ErrorOf("return kept.name").find("object was destroyed"), std::string::npos);
    EXPECT_NE(ErrorOf("kept.transform:SetParent(nil)").find("object was destroyed"), std::string::npos);
    // A wrong argument type is refused with a message that names the method and the types it was
    // given.
    EXPECT_NE(ErrorOf("GameObject.Find('Root').transform:SetParent(5)")
                  .find("no overload of 'Transform:SetParent' takes (number)"),
              std::string::npos);
    EXPECT_NE(ErrorOf("GameObject.Find('Root').activeSelf = false").find("read-only"), std::string::npos);
}

class SceneAssetsFace : public test::FaceFixture {
  protected:
    void SetUp() override {
        FaceFixture::SetUp();
        Bind({&faces::RegisterAll});
    }
};

// Both templates are built from JSON in memory, so no asset files are needed. The good one has a
// single root with one child, and the broken one has an empty object list.
TEST_F(SceneAssetsFace, TemplatesInstantiateAndLayersHaveNames) {
    auto prefab = std::make_shared<engine::PrefabAsset>(
        "UI/Panels/Panel_Bag.prefab", core::EAssetType::Prefab,
        nlohmann::json::parse(R"({"objects": [{"name": "Panel_Bag", "children": [{"name": "Title"}]}]})"));
    // Push leaves the value on the Lua stack and lua_setglobal takes it off again, so the stack
    // stays balanced.
    script::Stack<std::shared_ptr<engine::PrefabAsset>>::Push(state->Raw(), prefab);
    lua_setglobal(state->Raw(), "prefab");
    auto broken = std::make_shared<engine::PrefabAsset>("Bad.prefab", core::EAssetType::Prefab,
                                                        nlohmann::json::parse(R"({"objects": []})"));
    script::Stack<std::shared_ptr<engine::PrefabAsset>>::Push(state->Raw(), broken);
    lua_setglobal(state->Raw(), "broken");
    // Instantiate takes a template or a live object, and a parent is optional. Copying a brings
    // its child along, which gives the count of 1. The mask sets one bit per layer: UI is layer 5
    // and Default is layer 0, so 32 + 1 = 33.
    Run(R"(
        local parent = GameObject.New("GuiCamera")
        parent.tag = "GuiCamera"
        local a = GameObject.Instantiate(prefab, GameObject.FindWithTag("GuiCamera").transform)
        local b = GameObject.Instantiate(prefab)
        assert(a ~= b and a.transform.parent == parent.transform and b.transform.parent == nil)
        assert(a.transform:Find("Title") ~= nil and prefab.name == "Panel_Bag")
        local c = GameObject.Instantiate(a)
        assert(c.name == "Panel_Bag" and c.transform.childCount == 1)
        a.layer = LayerMask.NameToLayer("UI")
        assert(a.layer == 5 and LayerMask.NameToLayer("Default") == 0 and LayerMask.NameToLayer("x") == -1)
        assert(LayerMask.LayerToName(5) == "UI" and LayerMask.GetMask("UI", "Default") == 33)
    )");
    // The template with no root object is accepted when it is created and refused only when it is
    // instantiated.
    EXPECT_NE(ErrorOf("GameObject.Instantiate(broken)").find("one root object"), std::string::npos);
}

}  // namespace
}  // namespace rf
