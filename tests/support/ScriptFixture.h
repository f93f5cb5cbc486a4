#pragma once
// A fresh script state per test, a scratch folder for script files and a log capture that every test
// can read, with the few ways tests run Lua: run code, evaluate an expression, catch an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "script/State.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace rf::script::test {

class ScriptFixture : public ::testing::Test {
  protected:
    void SetUp() override { state = std::make_unique<State>(); }
    void TearDown() override { state.reset(); }

    std::filesystem::path Write(const std::filesystem::path& relative, std::string_view text) {
        return folder.Write(relative, text);
    }

    // Runs code and fails the test when it raised.
    void Run(std::string_view code) {
        log->Clear();
        ASSERT_TRUE(state->DoString(code)) << Errors();
    }

    // Evaluates a Lua expression.
    template <typename T>
    T Eval(std::string_view expr) {
        std::string code = "__eval = function() return " + std::string(expr) + " end";
        EXPECT_TRUE(state->DoString(code)) << Errors();
        auto v = state->CallGlobal<T>("__eval");
        EXPECT_TRUE(v.has_value()) << expr << " " << Errors();
        return v.value_or(T{});
    }

    // The error message of a piece of code that must raise.
    std::string ErrorOf(std::string_view code) {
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
        std::string out = s ? std::string(s, len) : std::string("<nil>");
        lua_pop(L, 1);
        return out;
    }

    std::string Errors() const { return capture.Errors(); }
    std::size_t ErrorCount() const { return capture.ErrorCount(); }
    bool Logged(engine::ELogLevel level, std::string_view part) const { return capture.Logged(level, part); }

    rf::test::LogCapture capture;
    const std::shared_ptr<engine::CaptureLogSink>& log = capture.Sink();
    rf::test::TempFolder folder{"rf_script"};
    const std::filesystem::path& root = folder.Path();
    std::unique_ptr<State> state;
};

}  // namespace rf::script::test
