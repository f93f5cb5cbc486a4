/*
 * Gathers the subsystem constants from each folder's bind.h into one constant array. All() returns
 * a view of it, which stays valid for the whole run.
 */
#include "client/boot/Subsystems.h"

#include "client/assets/bind.h"
#include "client/boot/bind.h"
#include "client/bridge/bind.h"
#include "client/faces/bind.h"
#include "client/formats/bind.h"
#include "client/net/bind.h"
#include "client/update/bind.h"

namespace rf {

namespace {
constexpr Subsystem ALL[] = {
    FORMATS_SUBSYSTEM, BRIDGE_SUBSYSTEM, FACES_SUBSYSTEM, NET_SUBSYSTEM,
    UPDATE_SUBSYSTEM,  ASSETS_SUBSYSTEM, BOOT_SUBSYSTEM,
};
}  // namespace

std::span<const Subsystem> Subsystems::All() {
    return ALL;
}

}  // namespace rf
