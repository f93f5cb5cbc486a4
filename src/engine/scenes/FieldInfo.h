#pragma once
// One registered field of a component kind: its name, the type of its value, whether a scene file may
// set it, and how its value is written and read. Built by KindBuilder from a getter and a setter.
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>

namespace rf::engine {

class Component;
class FieldReadContext;
class FieldWriteContext;

struct FieldInfo {
    using WriteFn = std::function<void(const Component&, nlohmann::json&, const FieldWriteContext&)>;
    // Target null: only check that the value fits.
    using ReadFn = std::function<bool(Component* target, const nlohmann::json&, FieldReadContext&)>;

    std::string name;
    const char* type = "";
    // Derived or process state: written by the dump, ignored by the loader.
    bool readOnly = false;
    WriteFn write;
    ReadFn read;
};

}  // namespace rf::engine
