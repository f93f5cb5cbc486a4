#pragma once
// A registered component kind: the class name scripts and scene files use, its base kind, how to make
// one, and its fields. The loader, the dump and the scripts' by-kind lookups all read this one record.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/scenes/FieldInfo.h"

namespace rf::engine {

class Component;

class ComponentKind {
  public:
    using Factory = std::unique_ptr<Component> (*)();
    using Test = bool (*)(const Component&);

    ComponentKind(std::string name, std::type_index type, Test test, Factory factory)
        : name_(std::move(name)), type_(type), test_(test), factory_(factory) {}

    const std::string& Name() const { return name_; }
    std::type_index Type() const { return type_; }
    const ComponentKind* Base() const { return base_; }
    void SetBase(const ComponentKind* base) { base_ = base; }

    // Kinds without a factory (abstract ones, the transform) are found but never added by kind.
    bool CanCreate() const { return factory_ != nullptr; }
    void ClearFactory() { factory_ = nullptr; }
    std::unique_ptr<Component> Create() const;
    // True when the component is of this kind or a kind derived from it.
    bool Matches(const Component& component) const { return test_(component); }
    bool DerivesFrom(const ComponentKind* other) const;

    // This kind's own field of that name, else its base kinds', else null.
    const FieldInfo* FindField(std::string_view name) const;
    const std::vector<FieldInfo>& OwnFields() const { return fields_; }
    FieldInfo& AddField(FieldInfo field);
    // Every field, the base kinds' first, in registration order.
    template <typename F>
    void ForEachField(F&& visit) const {
        if (base_) base_->ForEachField(visit);
        for (const FieldInfo& field : fields_) visit(field);
    }

  private:
    std::string name_;
    std::type_index type_;
    Test test_;
    Factory factory_;
    const ComponentKind* base_ = nullptr;
    std::vector<FieldInfo> fields_;
};

}  // namespace rf::engine
