/*
 * Gives a renderer its own material, which still shares the texture.
 */
#include "engine/particles/Material.h"

namespace rf::engine {

std::shared_ptr<Material> Material::MakeInstance() const {
    return std::make_shared<Material>(name_ + INSTANCE_SUFFIX, mainTexture_);
}

}  // namespace rf::engine
