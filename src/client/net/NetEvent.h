#pragma once
// One connection event: its code, and for a Message the frame body (empty for every other code).
#include <string>

namespace rf {

struct NetEvent {
    int code = 0;
    std::string data;
};

}  // namespace rf
