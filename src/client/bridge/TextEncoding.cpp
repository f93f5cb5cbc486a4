/*
 * Wraps the core encoding of a code page in a shared object.
 */
#include "client/bridge/TextEncoding.h"

namespace rf {

std::shared_ptr<TextEncoding> TextEncoding::FromCodePage(int codePage) {
    return std::make_shared<TextEncoding>(core::Encoding::FromCodePage(codePage));
}

}  // namespace rf
