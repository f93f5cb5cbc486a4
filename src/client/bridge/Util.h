#pragma once
// Services shared by the host code and the scripts: conversions, digests, paths, device facts, scene
// tree searches, logging, and the primitive that calls a script function by dotted name.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "client/bridge/LuaManager.h"
#include "client/bridge/SceneNode.h"
#include "engine/GameObject.h"
#include "script/BytesArg.h"
#include "script/LuaValue.h"
#include "script/ValueList.h"

namespace rf {

class Util {
  public:
    // Conversions as the scripts know them (Int, Long and Float take any script value; their script
    // face dispatches on its type): numbers round to the nearest integer, halves to even; decimal text
    // parses; booleans give 0 or 1; nil gives 0. Anything else, or a value out of range, raises
    // std::invalid_argument / std::out_of_range.
    static std::int32_t ToInt32(double value);
    static std::int64_t ToInt64(double value);
    static std::int32_t ParseInt32(std::string_view text);
    static std::int64_t ParseInt64(std::string_view text);
    static double ParseDouble(std::string_view text);
    // To single precision, then rounded to 2 decimal places, halves to even.
    static float RoundFloat2(float value);
    // The scripts' Int, Long and Float: any script value, by its type. A value of a type that has no
    // number (a table, a function) is an argument error.
    static std::int32_t Int(script::LuaValue value);
    static std::int64_t Long(script::LuaValue value);
    static float Float(script::LuaValue value);

    // An integer from min up to but not including max (min when max <= min).
    static std::int32_t Random(std::int32_t min, std::int32_t max);
    // A float from min to max, both included.
    static float Random(float min, float max);
    static void SeedRandom(std::uint32_t seed);

    static std::string Uid(std::string_view text);
    static std::int64_t GetTime();

    static engine::GameObject* Child(SceneNode node, std::string_view path);
    static engine::GameObject* Peer(SceneNode node, std::string_view path);
    template <typename T>
    static T* Get(engine::GameObject* node, std::string_view path) {
        auto* child = Child(node, path);
        return child ? child->GetComponent<T>() : nullptr;
    }
    // Destroys every component of kind T on the object and adds a fresh one.
    template <typename T>
    static T* Add(engine::GameObject* object) {
        if (!object) return nullptr;
        for (auto* existing : object->GetComponents<T>()) engine::GameObject::Destroy(existing);
        return object->AddComponent<T>();
    }

    static std::string md5(script::BytesArg text);
    // Raises std::runtime_error "md5file() fail, error:" + the cause.
    static std::string md5file(const std::string& path);

    static void ClearChild(SceneNode node);
    static void ClearMemory();
    static void Restart();

    static std::string LuaPath();
    static std::string DataPath();
    static std::string GetRelativePath();
    static std::string AppContentPath();
    // Raises std::runtime_error when the file cannot be read.
    static std::string GetFileText(const std::string& path);
    static bool NetAvailable();
    static bool IsWifi();

    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);
    static void TLog(std::string_view tag, std::string_view value);
    static void TLogWarning(std::string_view tag, std::string_view value);
    static void TLogError(std::string_view tag, std::string_view value);

    // Calls the script function module.function with the arguments and returns its results; nothing
    // (an empty list) when the script engine manager does not exist or the function is missing.
    template <typename... A>
    static std::optional<script::ValueList> CallMethod(std::string_view module, std::string_view function,
                                                       A&&... args) {
        LuaManager* lua = ScriptManager();
        if (!lua) return std::nullopt;
        std::string name;
        name.reserve(module.size() + function.size() + 1);
        name.append(module).append(".").append(function);
        return lua->CallFunctionResults(name, std::forward<A>(args)...);
    }
    // The script engine manager, when the facade has one.
    static LuaManager* ScriptManager();
};

}  // namespace rf
