#pragma once
// What a verb hands back to main: the work to run once the command line has parsed, returning the
// exit status. Each verb lives in its own file and adds itself to the command line with one call.
#include <functional>

namespace rfserve {

using Action = std::function<int()>;

}  // namespace rfserve
