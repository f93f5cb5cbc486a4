// The running engine, apart from Engine.cpp: asking for it pulls in nothing of the frame loop.
#include <stdexcept>

#include "engine/Engine.h"

namespace rf::engine {

Engine* Engine::current_ = nullptr;

Engine* Engine::Current() {
    return current_;
}

Services& Engine::RunServices() {
    if (!current_) throw std::logic_error("no engine is running");
    return current_->services_;
}

}  // namespace rf::engine
