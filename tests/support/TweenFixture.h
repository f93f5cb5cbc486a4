#pragma once
// A private manager per test, a captured log, and values for tweens to drive.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/tween/TweenManager.h"
#include "support/LogCapture.h"

namespace rf::engine::testing {

class TweenFixture : public ::testing::Test {
  protected:
    // Steps the manager `frames` times by dt (game and unscaled time alike).
    void Run(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) manager.Update(dt, dt);
    }

    TweenAccessor<Vector3> PositionOf(Vector3& v, std::shared_ptr<LifeToken> owner = {}) {
        return {[&v] { return v; }, [&v](Vector3 n) { v = n; }, std::move(owner)};
    }
    TweenAccessor<Quaternion> RotationOf(Quaternion& q, std::shared_ptr<LifeToken> owner = {}) {
        return {[&q] { return q; }, [&q](Quaternion n) { q = n; }, std::move(owner)};
    }
    TweenAccessor<float> NumberOf(float& f, std::shared_ptr<LifeToken> owner = {}) {
        return {[&f] { return f; }, [&f](float n) { f = n; }, std::move(owner)};
    }

    bool Logged(ELogLevel level, std::string_view part) const { return capture.Logged(level, part); }

    TweenManager manager;
    rf::test::LogCapture capture;
};

inline void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Same orientation: q and -q are the same rotation.
inline void ExpectSameRotation(Quaternion actual, Quaternion expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(std::fabs(Quaternion::Dot(actual.Normalized(), expected.Normalized())), 1.0f, tolerance);
}

}  // namespace rf::engine::testing
