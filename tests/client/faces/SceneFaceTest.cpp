/*
 * Checks component lookup and creation from scripts, with the component kinds and script faces of
 * all subsystems registered as the client's own table lists them. The fixture builds the engine
 * first and the script state second, then lets each subsystem add its kinds to the one and its
 * bindings to the other. Tests create objects in C++, run Lua chunks against them and look at the
 * result from both sides. Script errors are read back from a captured log.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "client/boot/Main.h"
#include "client/boot/ObjectPoolManager.h"
#include "client/boot/Subsystems.h"
#include "client/context/Subsystem.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/scenes/ComponentRegistry.h"
#include "script/State.h"

namespace rf {
namespace {

class SceneFaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log = std::make_shared<engine::CaptureLogSink>();
        engine::Log::AddSink(log);
        engine::Settings s;
        s.clock = engine::EClockMode::Fixed;
        engine = std::make_unique<engine::Engine>(s);
        state = std::make_unique<script::State>();
        for (const Subsystem& subsystem : Subsystems::All()) {
            // Either hook may be empty, so each is tested before the call.
            if (subsystem.registerKinds) subsystem.registerKinds(engine->Kinds());
            if (subsystem.bindFace) subsystem.bindFace(*state);
        }
    }
    void TearDown() override {
        // Tears down in reverse order of creation, with the script state going before the engine
        // its bindings work on. The log sink goes last, so it still receives messages from both
        // shutdowns.
        state.reset();
        engine.reset();
        engine::Log::RemoveSink(log);
    }
    // Returns whether the chunk ran without error and prints the captured log when it did not.
    // Chunks that are expected to fail print it too.
    bool Run(const char* code) {
        bool ok = state->DoString(code);
        if (!ok)
            for (auto& t : log->Texts()) std::printf("log: %s\n", t.c_str());
        return ok;
    }

    std::shared_ptr<engine::CaptureLogSink> log;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<script::State> state;
};

TEST_F(SceneFaceTest, ScriptsFindAndAddComponentsByClassTableOrName) {
    engine::GameObject* root = engine::GameObject::Create("Root");
    engine::GameObject* child = engine::GameObject::Create("Child", root->transform());
    child->AddComponent<Main>();
    engine::GameObject* hidden = engine::GameObject::Create("Hidden", root->transform());
    hidden->AddComponent<Main>();
    // Inactive but carrying a Main, so the script can tell a search that skips inactive objects,
    // which finds one, from one that includes them, which finds two.
    hidden->SetActive(false);

    EXPECT_TRUE(Run(R"(
        local root = GameObject.Find("Root")
        assert(root:GetComponent(Main) == nil, "no Main on the root itself")
        assert(root:GetComponent("Transform") == root.transform)
        local m = root:GetComponentInChildren(Main)
        assert(m ~= nil and m.gameObject.name == "Child", "found below")
        assert(root:GetComponentInChildren("Behaviour") == m, "a base kind finds derived components")
        assert(#root:GetComponentsInChildren(Main) == 1, "inactive objects skipped")
        assert(#root:GetComponentsInChildren(Main, true) == 2, "unless asked")
        assert(m:GetComponent("Transform") == m.transform, "components look up their siblings")
        assert(root:GetComponent("NoSuchKind") == nil, "a miss is nil")
        local r = root:AddComponent(ObjectPoolManager)
        assert(r ~= nil and root:GetComponent("ObjectPoolManager") == r)
    )"));
    // The component added by the script is also visible to a typed lookup in C++.
    EXPECT_NE(root->GetComponent<ObjectPoolManager>(), nullptr);

    // Adding what cannot be added is an error the script sees.
    EXPECT_FALSE(Run(R"(GameObject.Find("Root"):AddComponent("Transform"))"));
    EXPECT_FALSE(Run(R"(GameObject.Find("Root"):AddComponent("NoSuchKind"))"));
    // A number is neither a class table nor a name, so it raises an error, unlike an unknown name,
    // for which GetComponent gives nil.
    EXPECT_FALSE(Run(R"(GameObject.Find("Root"):GetComponent(42))"));
    EXPECT_TRUE(log->Contains("cannot be added by kind"));
    EXPECT_TRUE(log->Contains("no component kind NoSuchKind"));
}

}  // namespace
}  // namespace rf
