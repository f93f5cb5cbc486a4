#pragma once
// A text encoding as a script object: what LuaHelper.GetEncoding returns and BytesToString and
// StringToBytes take back.
#include <memory>
#include <string>
#include <string_view>

#include "core/text/Encoding.h"
#include "engine/Object.h"

namespace rf {

class TextEncoding final : public engine::Object {
  public:
    explicit TextEncoding(std::shared_ptr<const core::Encoding> encoding) : encoding_(std::move(encoding)) {}
    // Raises core::EncodingError for a code page without an encoding.
    static std::shared_ptr<TextEncoding> FromCodePage(int codePage);

    const char* KindName() const override { return "Encoding"; }
    int CodePage() const { return encoding_->CodePage(); }
    std::string WebName() const { return encoding_->Name(); }
    const core::Encoding& Encoding() const { return *encoding_; }

  private:
    std::shared_ptr<const core::Encoding> encoding_;
};

}  // namespace rf
