#pragma once
// Named pools of scene objects: scripts take an object from a pool, give it back when done, and can
// pre-warm a pool so the first requests do not build objects in the middle of a frame.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace rf {

class ObjectPoolManager : public engine::Behaviour {
  public:
    using Factory = std::function<engine::GameObject*()>;

    const char* KindName() const override { return "ObjectPoolManager"; }
    // {name: {"idle": n, "maxSize": m}} for the scene dump.
    nlohmann::json PoolTable() const;

    // A pool whose objects the factory makes; it keeps up to maxSize idle objects (inactive, parked
    // under the pool's own object) and pre-warms initSize of them. False when the name is taken.
    bool CreatePool(const std::string& name, int initSize, int maxSize, Factory factory);
    bool HasPool(const std::string& name) const { return pools_.count(name) != 0; }

    // An active object from the pool (made when the pool is empty); null for an unknown pool.
    engine::GameObject* Get(const std::string& name);
    // Returns an object: deactivated and parked under the pool, or destroyed when the pool is full.
    // False when the pool is unknown (the object is then left alone).
    bool Release(const std::string& name, engine::GameObject* object);
    // Makes idle objects until the pool holds count of them (up to its maximum).
    void PreWarm(const std::string& name, int count);
    int IdleCount(const std::string& name) const;
    void DestroyPool(const std::string& name);

  private:
    struct Pool {
        engine::Ref<engine::GameObject> root;
        Factory factory;
        int maxSize = 0;
        std::vector<engine::Ref<engine::GameObject>> idle;
    };
    engine::GameObject* Make(Pool& pool, const std::string& name);
    Pool* Find(const std::string& name);

    std::map<std::string, Pool> pools_;
};

}  // namespace rf
