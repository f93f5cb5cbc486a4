/*
 * Holds one list of materials in which each entry is either shared or this renderer's own copy,
 * with owned_ telling them apart. The setters mark what they store as shared; material() and
 * materials() replace shared entries by copies the first time they are asked.
 */
#include "engine/particles/ParticleSystemRenderer.h"

namespace rf::engine {

void ParticleSystemRenderer::SetSharedMaterials(MaterialList value) {
    materials_ = std::move(value);
    owned_.assign(materials_.size(), false);
}

std::shared_ptr<Material> ParticleSystemRenderer::sharedMaterial() const {
    return materials_.empty() ? nullptr : materials_.front();
}

void ParticleSystemRenderer::SetSharedMaterial(std::shared_ptr<Material> value) {
    if (materials_.empty()) {
        materials_.push_back(std::move(value));
        owned_.assign(1, false);
    } else {
        materials_.front() = std::move(value);
        // A cloned renderer starts with an empty owned_, so it must be sized before front() is
        // used.
        owned_.resize(materials_.size(), false);
        owned_.front() = false;
    }
}

const ParticleSystemRenderer::MaterialList& ParticleSystemRenderer::materials() {
    // A clone has no flags yet. The new ones are false, so it copies the materials it took over,
    // even those that were the original's own copies.
    owned_.resize(materials_.size(), false);
    for (std::size_t i = 0; i < materials_.size(); ++i) {
        if (owned_[i] || !materials_[i]) continue;
        materials_[i] = materials_[i]->MakeInstance();
        owned_[i] = true;
    }
    return materials_;
}

std::shared_ptr<Material> ParticleSystemRenderer::material() {
    if (materials_.empty()) return nullptr;
    owned_.resize(materials_.size(), false);
    if (!owned_.front() && materials_.front()) {
        materials_.front() = materials_.front()->MakeInstance();
        owned_.front() = true;
    }
    return materials_.front();
}

std::unique_ptr<Component> ParticleSystemRenderer::Clone() const {
    return std::unique_ptr<Component>(new ParticleSystemRenderer(*this));
}

}  // namespace rf::engine
