/*
 * Serves one component kind: ancestry tests and field lookups start at the kind itself and climb
 * base_ until it is null, while creating and adding fields touch this kind alone.
 */
#include "engine/scenes/ComponentKind.h"

#include <stdexcept>

#include "engine/Component.h"

namespace rf::engine {

std::unique_ptr<Component> ComponentKind::Create() const {
    if (!factory_) throw std::logic_error("component kind " + name_ + " cannot be added by kind");
    return factory_();
}

bool ComponentKind::DerivesFrom(const ComponentKind* other) const {
    for (const ComponentKind* k = this; k; k = k->base_)
        if (k == other) return true;
    return false;
}

const FieldInfo* ComponentKind::FindField(std::string_view name) const {
    for (const ComponentKind* k = this; k; k = k->base_)
        for (const FieldInfo& field : k->fields_)
            if (field.name == name) return &field;
    return nullptr;
}

FieldInfo& ComponentKind::AddField(FieldInfo field) {
    for (FieldInfo& existing : fields_)
        if (existing.name == field.name) return existing = std::move(field);
    // Growing the vector may move its elements, so references from AddField and pointers from
    // FindField may dangle after a later addition.
    fields_.push_back(std::move(field));
    return fields_.back();
}

}  // namespace rf::engine
