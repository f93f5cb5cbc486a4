#pragma once
// Draws a particle system's particles with its materials. The shared materials are the ones the effect
// was authored with; asking for `material` or `materials` gives this renderer copies of its own (made
// once, named "NAME (Instance)"), so that changing them leaves other instances of the effect alone.
#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/particles/Material.h"

namespace rf::engine {

class ParticleSystemRenderer : public Behaviour {
  public:
    using MaterialList = std::vector<std::shared_ptr<Material>>;

    ParticleSystemRenderer() = default;
    const char* KindName() const override { return "ParticleSystemRenderer"; }

    const MaterialList& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(MaterialList value);
    // The first material, or none.
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> value);

    // This renderer's own copies, made on first use (an entry already a copy of this renderer's is
    // kept); empty entries stay empty.
    const MaterialList& materials();
    std::shared_ptr<Material> material();

    std::unique_ptr<Component> Clone() const override;

  protected:
    // Copies share the materials of the original, as instances of one effect do.
    ParticleSystemRenderer(const ParticleSystemRenderer& other)
        : Behaviour(other), materials_(other.materials_) {}

  private:
    MaterialList materials_;
    // Which entries are already this renderer's copies.
    std::vector<bool> owned_;
};

}  // namespace rf::engine
