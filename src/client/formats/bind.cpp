// The formats' script face: the digest text of the update lists.
#include "client/boot/Bindings.h"
#include "client/formats/ExtensionUtil.h"
#include "script/Class.h"
#include "script/State.h"

namespace rf {

namespace {
std::string Md5(std::span<const std::uint8_t> bytes) {
    return ExtensionUtil::MD5(bytes);
}
}  // namespace

void RegisterFormatsBindings(script::State& state) {
    script::Class<>(state, "ExtensionUtil").Function<&Md5>("MD5");
}

}  // namespace rf
