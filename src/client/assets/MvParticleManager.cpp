/*
 * Spawns particle effects by id from cached templates and destroys them when their time is up or a
 * Stop asks for it. The static methods share one RunState taken from the current client context.
 * Play goes straight to Spawn when a living template is cached; otherwise the asset request
 * service calls Spawn later with the same packed arguments. Spawn attaches this component as a
 * marker, lists it under its id and, for a one-shot, records a deadline that a LateUpdate hook
 * checks. The marker's OnDestroy takes the instance off the list.
 */
#include "client/assets/MvParticleManager.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "client/assets/AssetRequestService.h"
#include "client/context/ClientContext.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"

namespace rf {
namespace {

// A timer that reaches its deadline within this much of it has reached it (frame times are sums of
// float intervals).
constexpr double EXPIRY_SLACK = 1e-6;

}  // namespace

MvParticleManager::RunState::RunState() = default;

// The stored engine pointer is compared with the current engine before it is used, so an engine
// that has been replaced or is gone is not called through an outdated pointer.
MvParticleManager::RunState::~RunState() {
    if (engine && engine::Engine::Current() == engine) engine->RemoveHook(hook);
}

MvParticleManager::RunState& MvParticleManager::Run() {
    return ClientContext::Current().Get<RunState>();
}

// The copy constructor is protected, which std::make_unique could not reach, hence the plain new.
// The copy keeps the particle id.
std::unique_ptr<engine::Component> MvParticleManager::Clone() const {
    return std::unique_ptr<engine::Component>(new MvParticleManager(*this));
}

// The largest id, 65535, has five digits, so the text and its terminator take 6 of the 8 bytes.
std::string MvParticleManager::AssetName(std::uint16_t id) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(id));
    return std::string(ASSET_PREFIX) + digits;
}

void MvParticleManager::CacheTemplate(std::uint16_t id, const std::shared_ptr<engine::Asset>& asset) {
    // Only a scene-object tree can be spawned; the first one loaded for an id stays.
    auto prefab = std::dynamic_pointer_cast<engine::PrefabAsset>(asset);
    // A null asset casts to null as well, so a load that brought nothing caches nothing.
    if (prefab) Run().templates.emplace(id, std::move(prefab));
}

// With a living template cached, the callback runs before Load returns; otherwise it runs when the
// request service answers. An empty callback is allowed and the load still fills the cache.
void MvParticleManager::Load(std::uint16_t id, script::FunctionRef callback) {
    const std::string name = AssetName(id);
    RunState& run = Run();
    if (auto it = run.templates.find(id); it != run.templates.end() && it->second->IsAlive()) {
        if (callback) callback.Call(name, it->second);
        return;
    }
    AssetRequestService::Current().Load(
        name, LOCK_NAME,
        [](const std::string& assetName, const std::shared_ptr<engine::Asset>& asset,
           const std::vector<std::any>& args) {
            // The casts need the exact types and the order of the argument list given below;
            // std::any_cast throws on any other type.
            auto loadedId = std::any_cast<std::uint16_t>(args.at(0));
            const auto& fn = std::any_cast<const script::FunctionRef&>(args.at(1));
            CacheTemplate(loadedId, asset);
            // The callback receives the asset as it was loaded, even one that CacheTemplate passed
            // over because it is not a scene-object tree.
            if (fn) fn.Call(assetName, asset);
        },
        {id, callback},
        // A load that brought nothing still answers, with no object.
        [name, callback] {
            if (callback) callback.Call(name, std::shared_ptr<engine::Asset>());
        });
}

void MvParticleManager::PreLoad(std::uint16_t id) {
    RunState& run = Run();
    if (auto it = run.templates.find(id); it != run.templates.end() && it->second->IsAlive()) return;
    AssetRequestService::Current().Load(AssetName(id), LOCK_NAME,
                                        [](const std::string&, const std::shared_ptr<engine::Asset>& asset,
                                           const std::vector<std::any>& args) {
                                            CacheTemplate(std::any_cast<std::uint16_t>(args.at(0)), asset);
                                        },
                                        {id});
}

void MvParticleManager::Play(std::uint16_t id, engine::Transform* parent) {
    Play(id, false, parent, engine::Vector3{}, engine::Quaternion::Identity(), -1, "");
}

void MvParticleManager::Play(std::uint16_t id, engine::Transform* parent, engine::Vector3 position) {
    Play(id, false, parent, position, engine::Quaternion::Identity(), -1, "");
}

void MvParticleManager::PlayLoop(std::uint16_t id, engine::Transform* parent) {
    Play(id, true, parent, engine::Vector3{}, engine::Quaternion::Identity(), -1, "");
}

// The other Play overloads and PlayLoop end here, so this is where the enable switch is checked
// for all of them.
void MvParticleManager::Play(std::uint16_t id, bool loop, engine::Transform* parent, engine::Vector3 position,
                             engine::Quaternion rotation, int layer, const std::string& path) {
    RunState& run = Run();
    if (!run.enable) return;
    // Spawn reads these by position and exact type, so both sides have to change together. The
    // parent travels as a Ref, not a raw pointer, because it may be destroyed before the template
    // arrives.
    std::vector<std::any> args{id,    loop, engine::Ref<engine::Transform>(parent), position, rotation,
                               layer, path};
    if (auto it = run.templates.find(id); it != run.templates.end() && it->second->IsAlive()) {
        Spawn(args, it->second);
        return;
    }
    // A request made while enabled spawns on arrival, even if effects were switched off meanwhile.
    AssetRequestService::Current().Load(
        AssetName(id), LOCK_NAME,
        [](const std::string&, const std::shared_ptr<engine::Asset>& asset, const std::vector<std::any>& a) {
            Spawn(a, asset);
        },
        std::move(args));
}

void MvParticleManager::Spawn(const std::vector<std::any>& args,
                              const std::shared_ptr<engine::Asset>& asset) {
    if (!asset) return;
    const auto id = std::any_cast<std::uint16_t>(args.at(0));
    const bool loop = std::any_cast<bool>(args.at(1));
    const auto& parentRef = std::any_cast<const engine::Ref<engine::Transform>&>(args.at(2));
    const auto position = std::any_cast<engine::Vector3>(args.at(3));
    const auto rotation = std::any_cast<engine::Quaternion>(args.at(4));

    // For a cached template this changes nothing; after a load it puts the template where the
    // lookup below finds it. If the lookup still fails, the asset was not a scene-object tree.
    CacheTemplate(id, asset);
    RunState& run = Run();
    auto found = run.templates.find(id);
    if (found == run.templates.end()) {
        engine::Log::Error("Particle " + AssetName(id) + " is not an effect template: " + asset->path());
        return;
    }
    // A parent destroyed while the template was loading: the effect had nowhere to go.
    if (parentRef.Raw() && !parentRef) return;
    // This creates an empty list for a new id, which stays if the instantiation fails; Stop and
    // LiveInstances cope with an empty list.
    auto& list = run.live[id];
    // An empty reference here means that no parent was given, since a destroyed one has returned
    // above. Such effects go under the shared root.
    engine::Transform* parent = parentRef ? parentRef.Get() : particleRoot()->transform();

    engine::GameObject* instance = nullptr;
    try {
        instance = found->second->Instantiate(parent);
    } catch (const std::exception& e) {
        engine::Log::Error("Particle " + AssetName(id) + " does not spawn: " + e.what());
        return;
    }
    auto* marker = instance->AddComponent<MvParticleManager>();
    if (!marker) return;
    // OnDestroy looks up the list by this id, so it has to match the one the marker is listed
    // under.
    marker->particleId_ = id;
    list.emplace_back(marker);
    instance->SetName(AssetName(id));
    instance->transform()->SetLocalPosition(position);
    instance->transform()->SetLocalScale({1, 1, 1});
    instance->transform()->SetLocalRotation(rotation);
    // A looping effect gets no deadline and stays until it is stopped or destroyed some other way.
    if (!loop) ScheduleExpiry(instance, Lifetime(*instance));
}

// Takes the maximum, not the sum, because the systems run side by side: 0.5 s delay plus 2 s
// duration next to no delay plus 3 s gives 3.
float MvParticleManager::Lifetime(const engine::GameObject& instance) {
    float lifetime = 0.f;
    for (const auto* system : instance.GetComponentsInChildren<engine::ParticleSystem>(true))
        lifetime = std::max(lifetime, system->startDelayMultiplier() + system->duration());
    return lifetime;
}

// With no time to run, as for an effect without particle systems, the instance is destroyed at
// once and no deadline is stored.
void MvParticleManager::ScheduleExpiry(engine::GameObject* instance, double seconds) {
    if (seconds <= 0) {
        engine::GameObject::Destroy(instance);
        return;
    }
    RunState& run = Run();
    // Counted on the game clock from this frame's time, whether or not the instance is active.
    run.expiries.emplace_back(engine::Time::time() + seconds, engine::Ref<engine::GameObject>(instance));
    // The hook is added with the first timed effect and then kept. Without a current engine the id
    // stays 0, so the next timed effect tries again.
    if (!run.hook) {
        run.engine = engine::Engine::Current();
        if (run.engine)
            run.hook = run.engine->AddHook(engine::EFramePhase::LateUpdate, [] { SweepExpiries(); });
    }
}

void MvParticleManager::SweepExpiries() {
    RunState& run = Run();
    const double now = engine::Time::time();
    auto& expiries = run.expiries;
    // With a deadline of 13, a clock at 12.9999995 counts as there, so rounding does not cost the
    // effect another frame.
    for (auto& [deadline, object] : expiries)
        if (object && now + EXPIRY_SLACK >= deadline) engine::GameObject::Destroy(object.Get());
    // Drops the objects marked just above together with those that a Stop or another teardown took
    // earlier, so the list holds only instances still waiting.
    std::erase_if(expiries, [](const auto& e) { return !e.second || e.second->IsPendingDestroy(); });
}

// The ids are copied first, so the walk over the map is over before any instance is destroyed.
void MvParticleManager::Stop() {
    std::vector<std::uint16_t> ids;
    for (const auto& [id, list] : Run().live) ids.push_back(id);
    for (std::uint16_t id : ids) Stop(id, nullptr);
}

void MvParticleManager::Stop(std::uint16_t id) {
    Stop(id, nullptr);
}

void MvParticleManager::Stop(std::uint16_t id, engine::Transform* parent) {
    auto it = Run().live.find(id);
    if (it == Run().live.end()) return;
    auto& list = it->second;
    // Going from the back keeps the indexes still to be visited valid after an erase. For an empty
    // list the test fails before the index is used.
    for (std::size_t i = list.size(); i-- > 0;) {
        MvParticleManager* instance = list[i].Get();
        if (!instance) {
            // Gone without its teardown (destroyed before it ever woke).
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Only direct children of the given parent match; an effect deeper below it keeps running.
        if (parent && instance->transform()->parent() != parent) continue;
        engine::GameObject::Destroy(instance->gameObject());
        // Taken off the list now, so LiveInstances no longer reports it; the later OnDestroy then
        // finds nothing to remove.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// The flag goes down before the running effects are stopped. Switching on again does not bring
// them back, but the cached templates remain.
void MvParticleManager::SwitchParticle(bool enable) {
    Run().enable = enable;
    if (!enable) Stop();
}

// Made on first use, and made anew if the earlier root has been destroyed.
engine::GameObject* MvParticleManager::particleRoot() {
    RunState& run = Run();
    if (!run.particleRoot) run.particleRoot = engine::GameObject::Create(ROOT_NAME);
    return run.particleRoot.Get();
}

std::vector<MvParticleManager*> MvParticleManager::LiveInstances(std::uint16_t id) {
    std::vector<MvParticleManager*> out;
    auto it = Run().live.find(id);
    if (it == Run().live.end()) return out;
    for (const auto& ref : it->second)
        if (ref) out.push_back(ref.Get());
    return out;
}

// Walks the components of this object and then its children, depth first. Only materials whose
// name carries the instance mark are destroyed; the others may be shared with the template and
// other instances.
void MvParticleManager::DestroyMaterialCopies(const engine::GameObject& object) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i)
        if (auto* renderer = dynamic_cast<engine::ParticleSystemRenderer*>(object.ComponentAt(i)))
            for (const auto& material : renderer->sharedMaterials())
                if (material && material->name().find(INSTANCE_MARK) != std::string::npos)
                    material->Destroy();
    const engine::Transform* transform = object.transform();
    for (int i = 0; i < transform->childCount(); ++i)
        if (auto* child = transform->GetChild(i)) DestroyMaterialCopies(*child->gameObject());
}

void MvParticleManager::OnDestroy() {
    // Per-instance material copies belong to this instance alone. The renderers are being torn down
    // with us, so the by-type lookups (which skip what is being destroyed) would not find them.
    DestroyMaterialCopies(*gameObject());
    // There may be no run state at teardown, and then there is no list to leave.
    auto* run = ClientContext::Current().Find<RunState>();
    if (!run) return;
    auto it = run->live.find(particleId_);
    if (it == run->live.end()) return;
    // Compared by raw pointer, because a reference to an object being destroyed may already test
    // as empty.
    std::erase_if(it->second,
                  [this](const engine::Ref<MvParticleManager>& ref) { return ref.Raw() == this; });
}

}  // namespace rf
