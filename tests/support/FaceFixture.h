#pragma once
// Binds one subsystem's script face into a bare script state: no bootstrap script, no boot, just the
// state, the face (plus whatever it is given to lean on) and an engine on a fixed clock for the scene
// objects the face hands out. Tests then call the face from Lua as the game's scripts do.
#include <initializer_list>
#include <memory>

#include "engine/Engine.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "support/ScriptFixture.h"

namespace rf::test {

class FaceFixture : public script::test::ScriptFixture {
  protected:
    using Registration = void (*)(script::State&);

    void SetUp() override {
        engine::Settings settings;
        settings.clock = engine::EClockMode::Fixed;
        settings.fps = 10;
        settings.dataPath = root / "data";
        settings.appPath = root / "app";
        engine = std::make_unique<engine::Engine>(settings);
        ScriptFixture::SetUp();
    }
    void TearDown() override {
        ScriptFixture::TearDown();
        engine.reset();
    }

    // Registers the faces in order; fails the test when a base class was left unbound.
    void Bind(std::initializer_list<Registration> faces) {
        for (Registration face : faces) face(*state);
        EXPECT_TRUE(state->Core()->UnboundBases().empty());
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine->Step();
    }

    std::unique_ptr<engine::Engine> engine;
};

}  // namespace rf::test
