/*
 * Keeps idle objects per pool name, so that Get can reuse one before it asks the factory for
 * another. Release parks an object under the pool's root and adds it to the idle list; Get takes
 * it off again. Objects in use are not tracked, so maxSize limits the idle ones only.
 */
#include "client/boot/ObjectPoolManager.h"

#include <nlohmann/json.hpp>

#include "client/bridge/Util.h"

namespace rf {

ObjectPoolManager::Pool* ObjectPoolManager::Find(const std::string& name) {
    auto it = pools_.find(name);
    return it == pools_.end() ? nullptr : &it->second;
}

bool ObjectPoolManager::CreatePool(const std::string& name, int initSize, int maxSize, Factory factory) {
    // Refused before the root object is created, so a failed call leaves nothing in the scene.
    if (!factory || pools_.count(name)) return false;
    Pool pool;
    auto* root = engine::GameObject::Create("Pool_" + name, transform());
    pool.root = root;
    pool.factory = std::move(factory);
    // A negative maximum becomes 0: PreWarm then makes nothing and Release destroys what it is
    // given.
    pool.maxSize = std::max(maxSize, 0);
    pools_.emplace(name, std::move(pool));
    // PreWarm finds the pool by name, so the pool must be in the map first.
    PreWarm(name, initSize);
    return true;
}

engine::GameObject* ObjectPoolManager::Make(Pool& pool, const std::string& name) {
    engine::GameObject* object = pool.factory();
    if (!object) {
        Util::LogError("ObjectPoolManager: pool " + name + " could not make an object");
        return nullptr;
    }
    return object;
}

engine::GameObject* ObjectPoolManager::Get(const std::string& name) {
    Pool* pool = Find(name);
    if (!pool) return nullptr;
    // Takes the latest parked object first and drops references whose object has been destroyed in
    // the meantime.
    while (!pool->idle.empty()) {
        auto ref = pool->idle.back();
        pool->idle.pop_back();
        if (auto* object = ref.Get()) {
            object->transform()->SetParent(nullptr, false);
            object->SetActive(true);
            return object;
        }
    }
    auto* object = Make(*pool, name);
    if (object) object->SetActive(true);
    return object;
}

bool ObjectPoolManager::Release(const std::string& name, engine::GameObject* object) {
    Pool* pool = Find(name);
    if (!pool || !object) return false;
    // Must come before the size check: in a full pool, a second release would otherwise destroy an
    // object that is still listed as idle.
    for (auto& idle : pool->idle)
        if (idle.Get() == object) return true;  // released twice: already parked
    if (static_cast<int>(pool->idle.size()) >= pool->maxSize) {
        engine::GameObject::Destroy(object);
        return true;
    }
    object->SetActive(false);
    if (auto* root = pool->root.Get()) object->transform()->SetParent(root->transform(), false);
    pool->idle.emplace_back(object);
    return true;
}

void ObjectPoolManager::PreWarm(const std::string& name, int count) {
    Pool* pool = Find(name);
    if (!pool) return;
    // With maxSize 4 and one idle object, a count of 10 becomes 4 and three objects are made.
    count = std::min(count, pool->maxSize);
    while (static_cast<int>(pool->idle.size()) < count) {
        auto* object = Make(*pool, name);
        if (!object) return;
        object->SetActive(false);
        if (auto* root = pool->root.Get()) object->transform()->SetParent(root->transform(), false);
        pool->idle.emplace_back(object);
    }
}

int ObjectPoolManager::IdleCount(const std::string& name) const {
    auto it = pools_.find(name);
    if (it == pools_.end()) return 0;
    int n = 0;
    // Destroyed objects stay in the list until Get reaches them, so they are left out of the count
    // here.
    for (auto& ref : it->second.idle) n += ref ? 1 : 0;
    return n;
}

void ObjectPoolManager::DestroyPool(const std::string& name) {
    auto it = pools_.find(name);
    if (it == pools_.end()) return;
    // Objects in use are not parked under the root; releasing one to this name later returns false
    // and leaves it alone.
    if (auto* root = it->second.root.Get()) engine::GameObject::Destroy(root);
    pools_.erase(it);
}

nlohmann::json ObjectPoolManager::PoolTable() const {
    nlohmann::json pools = nlohmann::json::object();
    for (auto& [name, pool] : pools_) pools[name] = {{"idle", IdleCount(name)}, {"maxSize", pool.maxSize}};
    return pools;
}

}  // namespace rf
