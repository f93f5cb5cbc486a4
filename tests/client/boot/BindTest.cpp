// The boot layer's face as scripts call it: Main, the game manager, the framework settings and the
// framework managers.
#include <gtest/gtest.h>

#include "client/boot/GameManager.h"
#include "client/boot/Main.h"
#include "client/boot/ObjectPoolManager.h"
#include "client/boot/bind.h"
#include "client/faces/bind.h"
#include "support/FaceFixture.h"

namespace rf {
namespace {

// Main::state is static, so it outlives a test, and the first test here writes it from script. The
// fixture saves it once the faces are bound, before any test body runs, and puts it back in
// TearDown so that one test cannot hand its boot state to the next.
class BootFace : public test::FaceFixture {
  protected:
    void SetUp() override {
        FaceFixture::SetUp();
        Bind({&faces::RegisterAll, &RegisterBootBindings});
        savedState = Main::state;
    }
    void TearDown() override {
        Main::state = savedState;
        FaceFixture::TearDown();
    }
    Main::EState savedState{};
};

TEST_F(BootFace, StateSettingsAndFolders) {
    // Enum values reach the script as plain numbers: after the assignment of GameInitializing the
    // state reads back as 3. FrameworkRoot is checked by its last ten characters, a slash and the
    // nine letters of the folder name, because the path in front depends on the machine.
    Run(R"(
        assert(Main.EState.None == 0 and Main.EState.Complete == 4 and Main.EState.LuaInitializing == 2)
        Main.state = Main.EState.GameInitializing
        assert(Main.state == 3)
        assert(GameManager.initialize == false)
        assert(AppConst.AppName == "Runeframe" and AppConst.GameFrameRate == 30 and AppConst.LuaBundleMode == false)
        assert(AppConst.DebugMode == true and AppConst.ExtName == ".abpak" and AppConst.AssetDir == "StreamingAssets")
        assert(AppConst.FrameworkRoot:sub(-10) == "/Runeframe")
        assert(LuaConst.osDir == "Android" and LuaConst.FileName == "LuaScripts.dat")
        assert(LuaConst.openLuaSocket == true and type(LuaConst.luaDir) == "string")
    )");
    // The script's assignment must land in the C++ static itself, not in a copy kept on the Lua
    // side.
    EXPECT_EQ(Main::state, Main::EState::GameInitializing);
    // Each assignment runs as its own chunk, since the first error would end a shared one.
    for (const char* code :
         {"GameManager.initialize = true", "AppConst.AppName = 'x'", "LuaConst.osDir = 'iOS'"}) {
        EXPECT_NE(ErrorOf(code).find("read-only"), std::string::npos) << code;
    }
    EXPECT_STREQ(Main::StateName(Main::EState::LuaInitializing), "LuaInitializing");
}

TEST_F(BootFace, PoolsMadeByScriptFunctions) {
    auto* holder = engine::GameObject::Create("Pools");
    auto* pools = holder->AddComponent<ObjectPoolManager>();
    // The component is handed over as a global, so the script calls the same instance that sits on
    // the holder.
    script::Stack<ObjectPoolManager*>::Push(state->Raw(), pools);
    lua_setglobal(state->Raw(), "pools");
    // A nil factory is refused and leaves no pool behind. For "bullets", two objects are made up
    // front, Get leaves one idle and Release brings it back to two. PreWarm(3) then makes one
    // more: its count is the idle total to reach, not a number to add, which would have hit the
    // maximum of 4.
    Run(R"(
        made = 0
        assert(pools:CreatePool("bullets", 2, 4, function() made = made + 1 return GameObject.New("b" .. made) end))
        assert(not pools:CreatePool("none", 1, 1, nil))
        assert(pools:HasPool("bullets") and not pools:HasPool("none"))
        local b = pools:Get("bullets")
        assert(b ~= nil and b.activeSelf)
        assert(pools:Release("bullets", b) and not pools:Release("missing", b))
        pools:PreWarm("bullets", 3)
        assert(pools:IdleCount("bullets") == 3)
        pools:DestroyPool("bullets")
        assert(not pools:HasPool("bullets"))
        assert(pools.enabled == true)
    )");
    EXPECT_GE(Eval<int>("made"), 3);
}

}  // namespace
}  // namespace rf
