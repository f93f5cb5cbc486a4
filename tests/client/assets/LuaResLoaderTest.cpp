// The script file reader: its four sources in order, the not-found text, and a state that finds its
// modules, files and bootstrap through it.
#include <gtest/gtest.h>

#include <fstream>

#include "client/assets/LuaResLoader.h"
#include "script/State.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace rf {
namespace {

namespace fs = std::filesystem;

// Writes small scripts into four temporary folders and checks which copy the reader picks. The
// order is the downloaded folder, the persistent one, the built-in "Lua" folder, then the search
// paths handed in with each call. The tests cover the reader alone, the text it gives for a
// missing file, and a script state that uses it for require, DoFile and its bootstrap.
class LuaResLoaderTest : public ::testing::Test {
  protected:
    // Members are initialised in declaration order, so dir_ must stay ahead of the paths and the
    // paths ahead of loader.
    LuaResLoaderTest()
        : downloaded(dir_.Path() / "persistent/Android/Lua"),
          persistent(dir_.Path() / "persistent/Lua"),
          builtIn(dir_.Path() / "Resources"),
          searched(dir_.Path() / "searched"),
          loader(std::make_shared<LuaResLoader>(downloaded.string(), persistent, builtIn)) {}

    void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    std::string Read(std::string_view name) { return loader->ReadFile(name, {searched}).value_or("<none>"); }

    test::TempFolder dir_;
    fs::path downloaded, persistent, builtIn, searched;
    std::shared_ptr<LuaResLoader> loader;
    test::LogCapture log_;
};

TEST_F(LuaResLoaderTest, EachSourceShadowsTheOnesAfterIt) {
    // "a" is everywhere, "b" in all but the downloaded folder, and so on.
    const std::vector<fs::path> sources = {downloaded, persistent, builtIn / "Lua", searched};
    const std::string names = "abcd";
    // Source s receives the first s + 1 names: source 2 gets a, b and c. So "a" is in four places
    // and "d" in the last alone, and each read shows its earliest source.
    for (std::size_t s = 0; s < sources.size(); ++s)
        for (std::size_t n = 0; n <= s; ++n)
            Write(sources[s] / "Logic" / (std::string(1, names[n]) + ".lua"), "from " + std::to_string(s));
    EXPECT_EQ(Read("Logic/a"), "from 0");
    EXPECT_EQ(Read("Logic/b.lua"), "from 1");
    EXPECT_EQ(Read("Logic/c"), "from 2");
    EXPECT_EQ(Read("Logic/d"), "from 3");
    EXPECT_EQ(Read("Logic/e"), "<none>");
    EXPECT_EQ(Read(""), "<none>");
    // An absolute name is read as it is.
    Write(dir_.Path() / "elsewhere/x.lua", "absolute");
    EXPECT_EQ(Read((dir_.Path() / "elsewhere/x").string()), "absolute");
    EXPECT_EQ(Read((dir_.Path() / "elsewhere/y").string()), "<none>");
}

TEST_F(LuaResLoaderTest, FindFileErrorListsEveryPlaceWithTheBareName) {
    const std::string res = downloaded.string();
    // With or without the extension, the text must be the same.
    for (std::string name : {"Logic/Game", "Logic/Game.lua"}) {
        // The "?" in a search path is replaced by the bare name and the file name is still
        // appended, so "/two/?x" gives "/two/Logic/Gamex/Logic/Game.lua".
        EXPECT_EQ(loader->FindFileError(name, {"/one", "/two/?x"}),
                  "\n\tno file '/one/Logic/Game.lua'"
                  "\n\tno file '/two/Logic/Gamex/Logic/Game.lua'"
                  "\n\tno file './Resources/Logic/Game.lua'"
                  "\n\tno file '" +
                      res + "/Logic/Game.lua'")
            << name;
    }
    // An absolute name comes back as it is, without a list of places.
    EXPECT_EQ(loader->FindFileError("/abs/Mod.lua", {"/one"}), "/abs/Mod.lua");
    EXPECT_EQ(loader->FindFileError("M", {}),
              "\n\tno file './Resources/M.lua'\n\tno file '" + res + "/M.lua'");
}

TEST_F(LuaResLoaderTest, AStateRequiresRunsAndBootsThroughTheReader) {
    Write(downloaded / "Logic/Mod.lua", "return { where = 'downloaded' }");
    Write(searched / "Logic/Mod.lua", "return { where = 'searched' }");
    Write(builtIn / "Lua/Logic/Game.lua", "ranGame = true");
    Write(persistent / "Bootstrap.lua", "local h = ... return { Tick = function() end }");
    Write(builtIn / "Lua/Bootstrap.lua", "error('the built-in bootstrap must not run')");
    script::State state;
    // The search path and reader are set before Start, which already needs them to find the
    // bootstrap.
    state.AddSearchPath(searched);
    state.SetFileReader(loader);
    ASSERT_TRUE(state.Start("Bootstrap")) << log_.Errors();
    ASSERT_TRUE(state.DoString("where = require('Logic.Mod').where"));
    lua_getglobal(state.Raw(), "where");
    EXPECT_STREQ(lua_tostring(state.Raw(), -1), "downloaded");
    lua_pop(state.Raw(), 1);
    EXPECT_TRUE(state.DoFile("Logic/Game"));
    lua_getglobal(state.Raw(), "ranGame");
    EXPECT_TRUE(lua_toboolean(state.Raw(), -1));
    lua_pop(state.Raw(), 1);

    const std::string missing = loader->FindFileError("Logic/Nowhere", {searched});
    ASSERT_FALSE(state.DoString("require('Logic.Nowhere')"));
    EXPECT_NE(log_.Errors().find("module 'Logic.Nowhere' not found:"), std::string::npos) << log_.Errors();
    EXPECT_NE(log_.Errors().find(missing), std::string::npos) << log_.Errors();
    // Clears the require error, which contains the same list of places, so the next check can be
    // met by DoFile alone.
    log_.Clear();
    EXPECT_FALSE(state.DoFile("Logic/Nowhere"));
    EXPECT_NE(log_.Errors().find("cannot find script 'Logic/Nowhere':" + missing), std::string::npos)
        << log_.Errors();
}

}  // namespace
}  // namespace rf
