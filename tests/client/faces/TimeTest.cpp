// The frame clock as scripts read it.
#include <gtest/gtest.h>

#include "client/faces/bind.h"
#include "engine/Time.h"
#include "support/FaceFixture.h"

namespace rf {
namespace {

class TimeFace : public test::FaceFixture {
  protected:
    void SetUp() override {
        FaceFixture::SetUp();
        Bind({&faces::RegisterTime});
    }
};

TEST_F(TimeFace, ReadsTheFrameClockAndSetsOnlyTheScale) {
    // Three steps give 0.3 s, so the fixture's frame is 0.1 s long. The scale is still 1 here, so
    // the scaled and unscaled clocks agree.
    Steps(3);
    EXPECT_EQ(Eval<int>("Time.frameCount"), 3);
    EXPECT_NEAR(Eval<double>("Time.time"), 0.3, 1e-9);
    EXPECT_NEAR(Eval<double>("Time.deltaTime"), 0.1, 1e-6);
    EXPECT_NEAR(Eval<double>("Time.unscaledTime"), 0.3, 1e-9);
    Run("Time.timeScale = 2");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 2.0f);
    Steps(1);
    // The doubled scale shows in the scaled delta, 2 × 0.1 = 0.2, while the unscaled delta on the
    // next line keeps the plain 0.1.
    EXPECT_NEAR(Eval<double>("Time.deltaTime"), 0.2, 1e-6);
    EXPECT_NEAR(Eval<double>("Time.unscaledDeltaTime"), 0.1, 1e-6);
    EXPECT_NE(ErrorOf("Time.frameCount = 1").find("property 'frameCount' of 'Time' is read-only"),
              std::string::npos);
    Run("Time.timeScale = 1");
}

}  // namespace
}  // namespace rf
