#pragma once
// The framework's panel manager, "PanelManager" among the managers: opens a panel from its bundle as
// a child of the GUI camera (the object tagged "GuiCamera") and closes it by name. A panel "Name" is
// the template "NamePanel" in the bundle "name.abpak", loaded through the ResourceManager.
#include <string>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "script/FunctionRef.h"

namespace rf::engine {
class Asset;
class GameObject;
class Transform;
}  // namespace rf::engine

namespace rf {

class PanelManager : public engine::Behaviour {
  public:
    static constexpr const char* GUI_CAMERA_TAG = "GuiCamera";
    static constexpr const char* PANEL_SUFFIX = "Panel";
    static constexpr const char* PANEL_LAYER = "Default";

    const char* KindName() const override { return "PanelManager"; }

    // The GUI camera's transform, looked for again while none has been found; null when there is none.
    engine::Transform* Parent();
    // Nothing when the panel is open already; func(instance) once it is made.
    void CreatePanel(const std::string& name, script::FunctionRef func);
    void ClosePanel(const std::string& name);

    // Makes the panel from what the load delivered (the first result must be a template).
    engine::GameObject* OnPanelLoaded(const std::string& name,
                                      const std::vector<std::shared_ptr<engine::Asset>>& results,
                                      const script::FunctionRef& func);

  private:
    engine::Transform* FindChild(const std::string& childName);

    engine::Ref<engine::Transform> parent_;
};

}  // namespace rf
