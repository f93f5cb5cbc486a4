/*
 * Checks the Lua state from the outside: how script files are found and run, how the bootstrap
 * script is chosen, how C++ calls Lua by dotted name or through a FunctionRef, and which native
 * libraries scripts can require. Tests write small scripts under the fixture's folder or run code
 * directly, then read results back through Eval or typed calls. A theme throughout is that a
 * failure is logged or returned and leaves the state usable, with nothing left on the Lua stack.
 */
#include "script/State.h"

#include <gtest/gtest.h>

#include "support/ScriptFixture.h"

namespace rf::script::test {
namespace {

using StateTest = ScriptFixture;

// Both folders hold Logic/Game.lua, so the result shows that the path added first wins. A name
// that already ends in .lua does not get the extension twice, and an unknown or empty name gives
// an empty path.
TEST_F(StateTest, SearchPathsAreTriedInOrderWithLuaAppended) {
    Write("first/Logic/Game.lua", "return 1");
    Write("second/Logic/Game.lua", "return 2");
    Write("second/Only.lua", "return 3");
    state->AddSearchPath(root / "first");
    state->AddSearchPath(root / "second");

    EXPECT_EQ(state->FindScript("Logic/Game"), root / "first/Logic/Game.lua");
    EXPECT_EQ(state->FindScript("Logic/Game.lua"), root / "first/Logic/Game.lua");
    EXPECT_EQ(state->FindScript("Only"), root / "second/Only.lua");
    EXPECT_TRUE(state->FindScript("Missing").empty());
    EXPECT_TRUE(state->FindScript("").empty());
}

TEST_F(StateTest, DoFileRunsScriptsAndTheCallerGoesOnAfterFailures) {
    // The file opens with a UTF-8 byte order mark, which must not be parsed as code. The counter
    // shows how often the script ran.
    Write("lua/ok.lua", "\xEF\xBB\xBFran = (ran or 0) + 1");
    Write("lua/raises.lua", "local function inner() error('boom from script') end\ninner()");
    Write("lua/broken.lua", "this is not lua");
    state->AddSearchPath(root / "lua");

    EXPECT_TRUE(state->DoFile("ok"));
    EXPECT_EQ(Eval<int>("ran"), 1);
    EXPECT_EQ(ErrorCount(), 0u);

    log->Clear();
    EXPECT_FALSE(state->DoFile("raises"));
    ASSERT_EQ(ErrorCount(), 1u);
    EXPECT_NE(Errors().find("raises.lua:1: boom from script"), std::string::npos) << Errors();
    EXPECT_NE(Errors().find("stack traceback:"), std::string::npos) << Errors();
    EXPECT_NE(Errors().find("inner"), std::string::npos) << Errors();

    // Clearing between cases keeps an earlier error from satisfying the next search.
    log->Clear();
    EXPECT_FALSE(state->DoFile("broken"));
    EXPECT_NE(Errors().find("broken.lua:1:"), std::string::npos) << Errors();

    log->Clear();
    EXPECT_FALSE(state->DoFile("Logic/Nowhere"));
    EXPECT_NE(Errors().find("cannot find script 'Logic/Nowhere'"), std::string::npos) << Errors();

    // The state is still usable.
    EXPECT_TRUE(state->DoFile("ok"));
    // DoFile runs the file again on each call, unlike require, and the global from the first run
    // has survived the failures between.
    EXPECT_EQ(Eval<int>("ran"), 2);
}

// A dot in a module name stands for a folder, so 'Util.Strings' finds Util/Strings.lua. The loads
// counter rises when the file body runs, which tells a cached module from a reloaded one.
TEST_F(StateTest, RequireSearchesTheSameFoldersAndOnlyThem) {
    Write("lua/Util/Strings.lua",
          "loads = (loads or 0) + 1 return { twice = function(s) return s .. s end }");
    Write("lua/Bad.lua", "return {");
    state->AddSearchPath(root / "lua");

    EXPECT_EQ(Eval<std::string>("require('Util.Strings').twice('ab')"), "abab");
    EXPECT_EQ(Eval<std::string>("require('Util.Strings').twice('c')"), "cc");
    EXPECT_EQ(Eval<int>("loads"), 1);  // cached by name
    EXPECT_EQ(Eval<std::string>("require('Util/Strings').twice('d')"), "dd");

    EXPECT_NE(ErrorOf("require('NoSuchModule')").find("no script 'NoSuchModule' in the search paths"),
              std::string::npos);
    // A file that exists but does not parse must be reported as a loading error, not as a missing
    // module.
    EXPECT_NE(ErrorOf("require('Bad')").find("error loading module 'Bad'"), std::string::npos);
    // No system Lua files or C modules are reachable.
    EXPECT_EQ(Eval<std::string>("package.path .. '|' .. package.cpath"), "|");
}

// The files are added from the lowest priority to the highest, so each new Start must find a
// better candidate than the last. This also shows that Start can be repeated on one state and
// searches again each time.
TEST_F(StateTest, BootstrapIsFoundInPersistentThenBuiltInThenSearchPaths) {
    // Each script records where it came from in a global and returns a table with Tick, which
    // Start needs as the frame entry.
    auto bootFrom = [&](const char* where) {
        std::string text = "origin = '" + std::string(where) + "' return { Tick = function() end }";
        return text;
    };
    Write("search/Boot.lua", bootFrom("search"));
    state->AddSearchPath(root / "search");
    state->SetBootstrapFolders(root / "persistent", root / "builtin");
    ASSERT_TRUE(state->Start("Boot"));
    EXPECT_EQ(Eval<std::string>("origin"), "search");

    Write("builtin/Boot.lua", bootFrom("builtin"));
    ASSERT_TRUE(state->Start("Boot"));
    EXPECT_EQ(Eval<std::string>("origin"), "builtin");

    Write("persistent/Boot.lua", bootFrom("persistent"));
    ASSERT_TRUE(state->Start("Boot"));
    EXPECT_EQ(Eval<std::string>("origin"), "persistent");
    EXPECT_TRUE(state->FrameEntry().IsValid());
}

TEST_F(StateTest, BootstrapFailuresAreReported) {
    state->SetBootstrapFolders(root / "persistent", root / "builtin");
    EXPECT_FALSE(state->Start("Boot"));
    EXPECT_NE(Errors().find("cannot find the bootstrap script 'Boot'"), std::string::npos);

    log->Clear();
    // The script is found and runs, but a number cannot serve as the frame entry, so Start must
    // still fail and leave FrameEntry invalid.
    Write("builtin/Boot.lua", "return 42");
    EXPECT_FALSE(state->Start("Boot"));
    EXPECT_NE(Errors().find("returned no frame entry"), std::string::npos);
    EXPECT_FALSE(state->FrameEntry().IsValid());
}

// The template argument picks the form of the answer. Without one, CallGlobal returns a status;
// with a type or a tuple it returns an optional; CallGlobalResults keeps the whole result list for
// reading by index.
TEST_F(StateTest, CallGlobalWalksDottedNamesAndPassesArgumentsAndResults) {
    Run(R"(
        Game = { Sub = { Deep = {} } }
        function Game.Add(a, b) return a + b end
        function Game.Sub.Deep.Join(a, b, c) return a .. b .. c end
        function Game.Pair(x) return x, x * 2 end
        function Game.Update() updates = (updates or 0) + 1 end
        function Top(s) top = s end
    )");
    EXPECT_EQ(state->CallGlobal("Game.Update"), ECallStatus::Done);
    EXPECT_EQ(state->CallGlobal("Game.Update"), ECallStatus::Done);
    EXPECT_EQ(Eval<int>("updates"), 2);
    // Comparing the optional with a plain value also fails when it is empty, so no separate
    // has_value check is needed.
    EXPECT_EQ(state->CallGlobal<int>("Game.Add", 2, 3), 5);
    EXPECT_EQ(state->CallGlobal<std::string>("Game.Sub.Deep.Join", "a", std::string("b"), 7), "ab7");
    auto pair = state->CallGlobal<std::tuple<int, int>>("Game.Pair", 4);
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(*pair, std::make_tuple(4, 8));
    auto all = state->CallGlobalResults("Game.Pair", 5);
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->Size(), 2u);
    // Indexes start at zero: Pair(5) returns 5 and 10, and index 1 is the 10.
    EXPECT_EQ(all->Get<int>(1), 10);
    EXPECT_EQ(state->CallGlobal("Top", "x"), ECallStatus::Done);
    EXPECT_EQ(Eval<std::string>("top"), "x");
    // A result of the wrong type reads as nothing.
    EXPECT_FALSE(state->CallGlobal<int>("Game.Sub.Deep.Join", "a", "b", "c").has_value());
    EXPECT_EQ(ErrorCount(), 0u);
}

// A name that leads to nothing callable is an ordinary outcome, NotCalled, and logs no error, so
// callers may try optional hooks freely.
TEST_F(StateTest, CallGlobalToSomethingMissingDoesNothing) {
    // Strict raises when an undeclared key is read, so the lookup itself has to be protected.
    // Derived and Callable reach their functions through metatables, which the lookup must honour.
    Run(R"(
        Game = { Value = 5, Inner = 3 }
        Strict = setmetatable({}, { __index = function(_, k) error('undeclared ' .. k) end })
        Base = { Hello = function() hello = true end }
        Derived = setmetatable({}, { __index = Base })
        Callable = setmetatable({}, { __call = function() called = true end })
    )");
    // The names cover a missing root, a missing field, a value that is not a function, a step
    // through a number, a raising __index and empty name parts.
    for (const char* name : {"Nope", "Nope.Update", "Game.Update", "Game.Value", "Game.Inner.X",
                             "Strict.Start", "", "Game.", ".Update"}) {
        EXPECT_EQ(state->CallGlobal(name), ECallStatus::NotCalled) << name;
        EXPECT_FALSE(state->CallGlobal<int>(name).has_value()) << name;
    }
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
    // Eighteen abandoned lookups must have popped whatever they pushed; a leak here would grow
    // with each call.
    EXPECT_EQ(lua_gettop(state->Raw()), 0);

    EXPECT_EQ(state->CallGlobal("Derived.Hello"), ECallStatus::Done);
    EXPECT_TRUE(Eval<bool>("hello"));
    EXPECT_EQ(state->CallGlobal("Callable"), ECallStatus::Done);
    EXPECT_TRUE(Eval<bool>("called"));
}

// Names are parsed once per state, but what they name is looked up on every call.
TEST_F(StateTest, CallsByNameSeeChangesAndEveryNameStaysApart) {
    // Each pass of the Lua loop has its own i, so F7.Get returns 7 and a mix-up between cached
    // names shows as a wrong number.
    Run(R"(
        Game = { Update = function() return 1 end }
        A = { B = { C = { D = { E = function() return 5 end } } } }
        for i = 1, 200 do _G["F" .. i] = { Get = function() return i end } end
    )");
    EXPECT_EQ(state->CallGlobal<int>("Game.Update"), 1);
    // The steps replace the function, then its table, then remove the function, then supply it
    // through __index. A cache holding the function or the table would go stale at one of them.
    Run("Game.Update = function() return 2 end");
    EXPECT_EQ(state->CallGlobal<int>("Game.Update"), 2);
    Run("Game = { Update = function() return 3 end }");
    EXPECT_EQ(state->CallGlobal<int>("Game.Update"), 3);
    Run("Game.Update = nil");
    EXPECT_EQ(state->CallGlobal("Game.Update"), ECallStatus::NotCalled);
    Run("Game = setmetatable({}, { __index = { Update = function() return 4 end } })");
    EXPECT_EQ(state->CallGlobal<int>("Game.Update"), 4);
    EXPECT_EQ(state->CallGlobal<int>("A.B.C.D.E"), 5);  // deeper than the cache keeps
    // More names than the cache has slots, twice over, built afresh each time.
    for (int round = 0; round < 2; ++round) {
        for (int i = 1; i <= 200; ++i) {
            std::string name = "F" + std::to_string(i) + ".Get";
            // ASSERT stops at the first mismatch rather than printing hundreds.
            ASSERT_EQ(state->CallGlobal<int>(name), i) << name;
        }
    }
    EXPECT_EQ(lua_gettop(state->Raw()), 0);
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

TEST_F(StateTest, RaisingFunctionIsLoggedWithTracebackAndTheCallerGoesOn) {
    Run(R"(
        Game = {}
        function Game.Update() local t = nil; return t.field end
        function Game.Fine() return 1 end
        function Game.Table() error({ code = 7 }) end
    )");
    log->Clear();
    EXPECT_EQ(state->CallGlobal("Game.Update"), ECallStatus::Failed);
    ASSERT_EQ(ErrorCount(), 1u);
    EXPECT_NE(Errors().find("attempt to index local 't'"), std::string::npos) << Errors();
    EXPECT_NE(Errors().find("stack traceback:"), std::string::npos) << Errors();
    // A typed call has no status to return, so a raised error shows as an empty optional.
    EXPECT_FALSE(state->CallGlobal<int>("Game.Update").has_value());
    EXPECT_EQ(state->CallGlobal<int>("Game.Fine"), 1);

    log->Clear();
    // The error value is a table with no text of its own, so the log has to describe it by its
    // type.
    EXPECT_EQ(state->CallGlobal("Game.Table"), ECallStatus::Failed);
    EXPECT_NE(Errors().find("error object is a table value"), std::string::npos) << Errors();
    EXPECT_EQ(lua_gettop(state->Raw()), 0);
}

// Make(3) returns a closure that multiplies by 3, so 5 gives 15 and 0.5 gives 1.5. The handles are
// then used after Close and after the state is destroyed; in both cases they must answer NotCalled
// or empty instead of reaching into Lua.
TEST_F(StateTest, FunctionRefsCallAndAreDroppedWhenTheStateCloses) {
    Run("function Make(k) return function(x) return x * k end end  function Fails() error('bad') end");
    auto made = state->CallGlobalResults("Make", 3);
    ASSERT_TRUE(made.has_value());
    auto triple = made->Get<FunctionRef>(0);
    ASSERT_TRUE(triple.has_value() && triple->IsValid());
    EXPECT_EQ(triple->Call<int>(5), 15);
    // A copy refers to the same Lua function, so it compares equal and can be called on its own.
    FunctionRef copy = *triple;
    EXPECT_TRUE(copy == *triple);
    EXPECT_EQ(copy.Call<double>(0.5), 1.5);

    FunctionRef fails = state->GetFunction("Fails");
    EXPECT_EQ(fails.Call(), ECallStatus::Failed);
    // A missing name gives an invalid reference, and a default-made one behaves alike: calling it
    // reports NotCalled.
    EXPECT_FALSE(state->GetFunction("Missing.Function").IsValid());
    EXPECT_EQ(FunctionRef().Call(), ECallStatus::NotCalled);

    state->Close();
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(copy.Call(1), ECallStatus::NotCalled);
    EXPECT_FALSE(copy.Call<int>(1).has_value());
    // Stored results belong to the closed state too, so even reading a value that was there before
    // gives nothing.
    EXPECT_FALSE(made->Get<int>(0).has_value());
    EXPECT_EQ(state->CallGlobal("Make", 1), ECallStatus::NotCalled);
    EXPECT_FALSE(state->DoString("x = 1"));
    state.reset();  // handles outliving the state are released without touching it
    EXPECT_EQ(copy.Call(), ECallStatus::NotCalled);
}

TEST_F(StateTest, NativeLibrariesAreOpen) {
    // Each library does a small piece of real work, because a successful require alone would not
    // show that its functions run. cjson.safe returns nil and a message on bad input where cjson
    // raises, so its decode needs no pcall here.
    Run(R"(
        local lpeg = require 'lpeg'
        local digits = lpeg.C(lpeg.R('09')^1)
        assert(digits:match('123abc') == '123')
        assert(require('bit').band(0xff, 0x0f) == 0x0f)
        assert(bit.lshift(1, 4) == 16)
        local socket = require 'socket.core'
        assert(type(socket.gettime()) == 'number')
        local cjson = require 'cjson'
        local t = cjson.decode('{"a":[1,2,3],"b":"x"}')
        assert(t.a[3] == 3 and t.b == 'x')
        assert(cjson.encode({1, 2}) == '[1,2]')
        local safe = require 'cjson.safe'
        local bad, err = safe.decode('{oops')
        assert(bad == nil and type(err) == 'string')
        assert(package.loaded['cjson.safe'] == safe)
    )");
    // Only the presence of two functions is checked here, since pb is useless without loaded
    // message types.
    Run("local pb = require 'pb'; assert(type(pb.load) == 'function' and type(pb.decode) == 'function')");
    EXPECT_EQ(Eval<int>("1 + 1"), 2);  // nothing else was disturbed
}

}  // namespace
}  // namespace rf::script::test
