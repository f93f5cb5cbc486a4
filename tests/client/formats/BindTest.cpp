// The formats' face as scripts call it.
#include <gtest/gtest.h>

#include "client/formats/bind.h"
#include "support/FaceFixture.h"

namespace rf {
namespace {

class FormatsFace : public test::FaceFixture {
  protected:
    void SetUp() override {
        FaceFixture::SetUp();
        Bind({&RegisterFormatsBindings});
    }
};

TEST_F(FormatsFace, DigestTextOfStringsAndByteArrays) {
    Run(R"(
        assert(ExtensionUtil.MD5("") == "D41D8CD98F00B204E9800998ECF8427E")
        assert(ExtensionUtil.MD5("abc") == "900150983CD24FB0D6963F7D28E17F72")
        assert(ExtensionUtil.MD5(ByteArray.New("abc")) == ExtensionUtil.MD5("abc"))
    )");
    // Lua's own string functions accept a number where text is wanted, so this pins down that the
    // binding refuses 5. The message must count arguments from 1 and give the function's full
    // script name.
    EXPECT_NE(ErrorOf("ExtensionUtil.MD5(5)").find("bad argument #1 to 'ExtensionUtil.MD5'"),
              std::string::npos);
}

}  // namespace
}  // namespace rf
