/*
 * Forwards selection reads and changes to the event system; without one, reads give null and
 * changes do nothing.
 */
#include "engine/ui/BaseEventData.h"

#include "engine/ui/EventSystem.h"

namespace rf::engine {

GameObject* BaseEventData::selectedObject() const {
    return eventSystem_ ? eventSystem_->currentSelectedGameObject() : nullptr;
}

void BaseEventData::SetSelectedObject(GameObject* object) {
    if (eventSystem_) eventSystem_->SetSelectedGameObject(object, this);
}

}  // namespace rf::engine
