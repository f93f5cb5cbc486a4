/*
 * Each test gets its own log sink, folder and Lua state, built in that order and taken down in
 * reverse. Run and Eval execute Lua and report failures through gtest, while ErrorOf expects a
 * failure and hands back its message. Errors and ErrorCount read the captured log, which Run
 * clears first, so they cover what happened since the last Run or explicit Clear.
 */
#pragma once
// Shared set-up for the script layer's tests: a fresh state, a scratch folder for script files and a
// log capture that every test can read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

#include "engine/Log.h"
#include "script/State.h"

namespace rf::script::test {

class ScriptFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        log = std::make_shared<engine::CaptureLogSink>();
        engine::Log::AddSink(log);
        // Suite, test name and process id keep tests that run in parallel processes out of each
        // other's folders.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root =
            std::filesystem::temp_directory_path() / ("rf_script_" + std::string(info->test_suite_name()) +
                                                      "_" + info->name() + "_" + std::to_string(::getpid()));
        // A crashed run with the same process id may have left files behind.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        state = std::make_unique<State>();
    }
    void TearDown() override {
        // The state goes first, while the sink still listens and the script files still exist.
        state.reset();
        engine::Log::RemoveSink(log);
        std::filesystem::remove_all(root);
    }

    std::filesystem::path Write(const std::filesystem::path& relative, std::string_view text) {
        auto path = root / relative;
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps the bytes exact, and the temporary stream closes at the end of the
        // statement, so the file is complete on return.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Runs code and fails the test when it raised.
    void Run(std::string_view code) {
        log->Clear();
        // A failed ASSERT leaves only Run; the calling test goes on.
        ASSERT_TRUE(state->DoString(code)) << Errors();
    }

    // Evaluates a Lua expression.
    template <typename T>
    T Eval(std::string_view expr) {
        // The expression becomes the body of a global function, so that CallGlobal can convert its
        // result: "1 + 1" turns into "__eval = function() return 1 + 1 end".
        std::string code = "__eval = function() return " + std::string(expr) + " end";
        EXPECT_TRUE(state->DoString(code)) << Errors();
        auto v = state->CallGlobal<T>("__eval");
        EXPECT_TRUE(v.has_value()) << expr << " " << Errors();
        return v.value_or(T{});
    }

    // The error message of a piece of code that must raise.
    std::string ErrorOf(std::string_view code) {
        // The pcall catches the error inside Lua, and the message comes out through the global
        // __err. Code that raises nothing yields '<no error>', which then fails the caller's
        // search. A syntax error in the code breaks the whole chunk and fails the DoString check
        // instead.
        std::string wrapped = "local ok, e = pcall(function() " + std::string(code) +
                              " end) __err = ok and '<no error>' or tostring(e)";
        EXPECT_TRUE(state->DoString(wrapped)) << Errors();
        return GlobalString("__err");
    }

    std::string GlobalString(const char* name) {
        lua_State* L = state->Raw();
        lua_getglobal(L, name);
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        // Copied before the pop, since Lua owns the bytes only while the value is reachable. The
        // explicit length keeps embedded zeros.
        std::string out = s ? std::string(s, len) : std::string("<nil>");
        lua_pop(L, 1);
        return out;
    }

    std::string Errors() const {
        std::string out;
        for (const auto& e : log->Entries()) {
            if (e.level == engine::ELogLevel::Error) out += e.text + "\n";
        }
        return out;
    }
    std::size_t ErrorCount() const {
        std::size_t n = 0;
        for (const auto& e : log->Entries()) n += e.level == engine::ELogLevel::Error;
        return n;
    }

    std::shared_ptr<engine::CaptureLogSink> log;
    std::filesystem::path root;
    std::unique_ptr<State> state;
};

}  // namespace rf::script::test
