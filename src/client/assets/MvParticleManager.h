#pragma once
// Particle effects by 16-bit id. Templates ("Particle_" and the id in five digits) come through the
// asset request service and stay cached for the rest of the run; each spawned instance carries this
// component with its id and is listed until it is destroyed: a one-shot instance when its longest
// particle system has run (start delay plus duration), a looping one by a Stop. When an instance goes,
// the per-instance material copies of its renderers go with it.
#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/context/ContextField.h"
#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/assets/PrefabAsset.h"
#include "script/FunctionRef.h"

namespace rf {

class MvParticleManager : public engine::Behaviour {
  public:
    static constexpr const char* ASSET_PREFIX = "Particle_";
    static constexpr const char* ROOT_NAME = "MvParticleManager";
    // Effects are requested without a lock name: their bundles go as soon as the queue is idle.
    static constexpr const char* LOCK_NAME = "";
    static constexpr const char* INSTANCE_MARK = "(Instance)";

    struct RunState {
        RunState();
        ~RunState();
        RunState(const RunState&) = delete;
        RunState& operator=(const RunState&) = delete;

        std::map<std::uint16_t, std::shared_ptr<engine::PrefabAsset>> templates;
        std::map<std::uint16_t, std::vector<engine::Ref<MvParticleManager>>> live;
        engine::Ref<engine::GameObject> particleRoot;
        bool enable = true;
        // One-shot instances and the game time at which they go.
        std::vector<std::pair<double, engine::Ref<engine::GameObject>>> expiries;
        engine::Engine* engine = nullptr;
        engine::Engine::HookId hook = 0;
    };
    static RunState& Run();

    MvParticleManager() = default;
    const char* KindName() const override { return "MvParticleManager"; }

    std::uint16_t particleId() const { return particleId_; }
    void SetParticleId(std::uint16_t id) { particleId_ = id; }

    // "Particle_00007" for 7.
    static std::string AssetName(std::uint16_t id);

    static void Load(std::uint16_t id, script::FunctionRef callback);
    static void PreLoad(std::uint16_t id);
    static void Play(std::uint16_t id, engine::Transform* parent);
    static void Play(std::uint16_t id, engine::Transform* parent, engine::Vector3 position);
    // The layer and the path travel with the request but are not applied to the instance.
    static void Play(std::uint16_t id, bool loop, engine::Transform* parent, engine::Vector3 position,
                     engine::Quaternion rotation, int layer, const std::string& path);
    static void PlayLoop(std::uint16_t id, engine::Transform* parent);
    static void Stop();
    static void Stop(std::uint16_t id);
    // Null parent: every instance of the effect.
    static void Stop(std::uint16_t id, engine::Transform* parent);
    static void SwitchParticle(bool enable);
    static engine::GameObject* particleRoot();

    // The seconds a one-shot instance lives: the largest start delay plus duration over its particle
    // systems, inactive ones included; 0 without any.
    static float Lifetime(const engine::GameObject& instance);
    // The live instances of an effect, in spawn order.
    static std::vector<MvParticleManager*> LiveInstances(std::uint16_t id);

    void OnDestroy() override;
    std::unique_ptr<engine::Component> Clone() const override;

  protected:
    MvParticleManager(const MvParticleManager& other) : Behaviour(other), particleId_(other.particleId_) {}

  private:
    // The request's args: id, loop, parent, position, rotation, layer, path.
    static void Spawn(const std::vector<std::any>& args, const std::shared_ptr<engine::Asset>& asset);
    static void CacheTemplate(std::uint16_t id, const std::shared_ptr<engine::Asset>& asset);
    static void ScheduleExpiry(engine::GameObject* instance, double seconds);
    static void SweepExpiries();
    static void DestroyMaterialCopies(const engine::GameObject& object);

    std::uint16_t particleId_ = 0;
};

}  // namespace rf
