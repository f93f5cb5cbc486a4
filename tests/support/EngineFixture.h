/*
 * Gives tests an engine they advance by hand and a behaviour that records the callbacks it
 * receives. The fixture builds a default engine before the test body, and a test may swap in one
 * with other settings or its own clock. Steps then drives the frames, while recorders sharing one
 * journal leave a single ordered list of callbacks to compare.
 */
#pragma once
// A fresh engine on a fixed clock per test, with the log captured.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "support/LogCapture.h"

namespace rf::engine::testing {

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { MakeEngine(FixedSettings(10)); }
    void TearDown() override { engine.reset(); }

    static Settings FixedSettings(int fps) {
        Settings s;
        s.clock = EClockMode::Fixed;
        s.fps = fps;
        return s;
    }
    void MakeEngine(const Settings& settings) {
        // Destroys the old engine first; assignment alone would build the new one while the old
        // still lived.
        engine.reset();
        engine = std::make_unique<Engine>(settings);
    }
    // The clock has to be in place before the engine starts its time line.
    void MakeEngineWithClock(const Settings& settings, std::function<double()> clock) {
        engine.reset();
        Engine::Options options;
        options.realClock = std::move(clock);
        engine = std::make_unique<Engine>(settings, std::move(options));
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine->Step();
    }

    rf::test::LogCapture capture;
    // Refers to the pointer inside capture, so capture must stay declared above it. The engine
    // comes last and is destroyed first, while the log is still captured.
    const std::shared_ptr<CaptureLogSink>& log = capture.Sink();
    std::unique_ptr<Engine> engine;
};

// Writes "<name>:<event>@<frame>" for every callback into a shared journal.
class Recorder : public Behaviour {
  public:
    Recorder(std::vector<std::string>& journal, std::string label)
        : journal_(journal), label_(std::move(label)) {}
    const char* KindName() const override { return "Recorder"; }

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        Note("Update");
        // Runs after the note, so entries the hook causes follow this Update in the journal.
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus1" : "Focus0"); }
    void OnApplicationPause(bool p) override { Note(p ? "Pause1" : "Pause0"); }
    void OnApplicationQuit() override { Note("Quit"); }

    std::function<void()> onUpdate;
    bool recordFixed = false;

  private:
    void Note(const char* event) {
        // The std::string makes this compare text, not pointers.
        if (!recordFixed && std::string(event) == "FixedUpdate") return;
        // Label "a" updating in frame 3 gives "a:Update@3".
        journal_.push_back(label_ + ":" + event + "@" + std::to_string(Time::frameCount()));
    }
    std::vector<std::string>& journal_;
    std::string label_;
};

}  // namespace rf::engine::testing
