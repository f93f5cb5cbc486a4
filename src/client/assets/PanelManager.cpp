/*
 * Opens panels as children of the GUI camera and closes them by name, with the object tree as the
 * only record of what is open. CreatePanel derives the names and asks the ResourceManager for the
 * template; OnPanelLoaded builds the panel when the load answers. ClosePanel finds it again
 * through the same child search.
 */
#include "client/assets/PanelManager.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "client/assets/ResourceManager.h"
#include "client/context/Facade.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/assets/PrefabAsset.h"

namespace rf {

engine::Transform* PanelManager::Parent() {
    if (!parent_.Get()) {
        if (engine::GameObject* camera = engine::GameObject::FindWithTag(GUI_CAMERA_TAG))
            parent_ = engine::Ref<engine::Transform>(camera->transform());
    }
    return parent_.Get();
}

// Looks at direct children only. Those awaiting destruction are skipped, so a panel just closed
// does not block opening it again.
engine::Transform* PanelManager::FindChild(const std::string& childName) {
    engine::Transform* parent = Parent();
    if (!parent) return nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        engine::Transform* child = parent->GetChild(i);
        if (child && child->gameObject() && !child->gameObject()->IsPendingDestroy() &&
            child->gameObject()->name() == childName)
            return child;
    }
    return nullptr;
}

void PanelManager::CreatePanel(const std::string& name, script::FunctionRef func) {
    const std::string assetName = name + PANEL_SUFFIX;
    std::string bundle = name;
    // "Login" gives the asset "LoginPanel" and the bundle "login.abpak". Taking unsigned char
    // keeps std::tolower defined for bytes above 127.
    std::transform(bundle.begin(), bundle.end(), bundle.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    bundle += ResourceManager::BUNDLE_EXTENSION;
    if (FindChild(assetName)) return;
    auto* resources = Facade::Instance().GetManager<ResourceManager>("ResourceManager");
    if (!resources) {
        engine::Log::Error("CreatePanel::>> " + name + " : no ResourceManager");
        return;
    }
    // The load can outlast this component, so the callback holds a Ref; if the manager is gone by
    // then, the result is dropped and func is not called.
    engine::Ref<PanelManager> self(this);
    resources->LoadTemplate(bundle, assetName,
                            [self, name, func](const std::vector<std::shared_ptr<engine::Asset>>& results) {
                                if (PanelManager* panels = self.Get())
                                    panels->OnPanelLoaded(name, results, func);
                            });
}

engine::GameObject* PanelManager::OnPanelLoaded(const std::string& name,
                                                const std::vector<std::shared_ptr<engine::Asset>>& results,
                                                const script::FunctionRef& func) {
    if (results.empty()) return nullptr;
    // A template that failed to load arrives as a null entry and is turned away here like an asset
    // of the wrong kind.
    auto prefab = std::dynamic_pointer_cast<engine::PrefabAsset>(results.front());
    if (!prefab || !engine::Engine::Current()) return nullptr;
    const std::string assetName = name + PANEL_SUFFIX;
    engine::Transform* parent = Parent();
    engine::GameObject* panel = nullptr;
    try {
        panel = prefab->Instantiate(parent);
    } catch (const std::exception& e) {
        engine::Log::Error("CreatePanel::>> " + name + " : " + e.what());
        return nullptr;
    }
    if (!panel) return nullptr;
    panel->SetName(assetName);
    panel->SetLayer(engine::LayerMask::NameToLayer(PANEL_LAYER));
    if (parent) panel->transform()->SetParent(parent, false);
    // Local values are relative to the parent, so they are set after parenting; they replace the
    // template's own scale and position.
    panel->transform()->SetLocalScale({1, 1, 1});
    panel->transform()->SetLocalPosition({0, 0, 0});
    // Called last, so the script receives a panel already named and placed.
    if (func) func.Call(panel);
    engine::Log::Warning("CreatePanel::>> " + name + " " + prefab->name() + " (" + prefab->KindName() + ")");
    return panel;
}

// Does nothing when the panel is not open. The bundle stays loaded.
void PanelManager::ClosePanel(const std::string& name) {
    if (engine::Transform* child = FindChild(name + PANEL_SUFFIX))
        engine::GameObject::Destroy(child->gameObject());
}

}  // namespace rf
