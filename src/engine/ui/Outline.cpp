/*
 * Clones with new, since make_unique cannot reach the protected copy constructor.
 */
#include "engine/ui/Outline.h"

namespace rf::engine {

std::unique_ptr<Component> Outline::Clone() const {
    return std::unique_ptr<Component>(new Outline(*this));
}

}  // namespace rf::engine
