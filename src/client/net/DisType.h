#pragma once
// Why a connection ended: Exception maps to event 102, any other kind to event 103.
namespace rf {

enum class DisType : int { Exception = 0, Disconnect = 1 };

}  // namespace rf
