/*
 * Builds the framework's folder path from the engine's current data path.
 */
#include "client/boot/AppConst.h"

#include "engine/Paths.h"

namespace rf {

std::string AppConst::FrameworkRoot() {
    return engine::Paths::dataPath() + "/" + AppName;
}

}  // namespace rf
