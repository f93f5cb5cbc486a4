// The formats' script face: the digest text of the update lists.
#include "client/formats/bind.h"

#include "client/formats/ExtensionUtil.h"
#include "script/Class.h"
#include "script/State.h"

namespace rf {

void RegisterFormatsBindings(script::State& state) {
    script::Class<>(state, "ExtensionUtil")
        .Function<static_cast<std::string (*)(std::span<const std::uint8_t>)>(&ExtensionUtil::MD5)>("MD5");
}

}  // namespace rf
