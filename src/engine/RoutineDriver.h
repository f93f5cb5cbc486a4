#pragma once
// Drives routines frame by frame:
//   - starting runs a routine at once up to its first yield;
//   - a nested routine runs at once until its first yield; its parent resumes in the pass in which the
//     nested one ends;
//   - every other wait resumes as RoutineWait says.
// A routine that is a RoutineStepHook does its own nesting and is stepped through its MoveNext, or
// resumed directly while it offers a direct handle.
// The pass walks one list in start order; routines started during a pass are appended and first
// resumed by the next pass; ended ones are compacted out after it. The list is two arrays side by side:
// the slots the pass reads for every routine (16 bytes: the coroutine to resume while it waits one
// frame, and that frame), and the entries it reads only for routines that do anything else.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Enumerator.h"
#include "engine/RoutineWait.h"

namespace rf::engine {

class Behaviour;

class RoutineDriver {
  public:
    RoutineDriver() = default;
    RoutineDriver(const RoutineDriver&) = delete;
    RoutineDriver& operator=(const RoutineDriver&) = delete;
    ~RoutineDriver();

    // Starts a routine (owner may be null). A null routine gives a finished handle.
    std::shared_ptr<Coroutine> Start(std::shared_ptr<IEnumerator> routine, Behaviour* owner = nullptr);
    void Stop(Coroutine& routine);
    void Refresh(Coroutine& routine);
    float LastDirectStep(const Coroutine& routine) const;
    // Stops every routine, releasing them at once (used when the engine shuts down).
    void Clear();

    // The frame the engine is in; waits of one frame are counted against it.
    void SetFrame(std::uint64_t frame) { frame_ = frame; }
    std::uint64_t Frame() const { return frame_; }

    // The routine pass and the end-of-frame pass of the current frame.
    void RunPass();
    void RunEndOfFramePass();

    // Routines that have not ended.
    std::size_t Count() const { return liveCount_; }
    // Real seconds until the first routine may resume (see RoutineWait::SecondsUntilDue): 0 when one
    // waits for a frame, +inf when every one waits on the network, or when there are none.
    double SecondsUntilDue(double nowReal, double frameStart) const;

  private:
    struct Slot {
        Enumerator::Handle fast;       // the entry's direct handle while it waits one frame, else null
        std::uint32_t readyFrame = 0;  // the one-frame wait's frame (RoutineWait::NextFrame)
        float lastStep = 0;            // game time of the last direct resume

        // Both fields after a direct step as one word, so the pass keeps it in one register and
        // writes it with one store.
        static std::uint64_t Stamp(std::uint32_t readyFrame, float lastStep) {
            struct Fields {
                std::uint32_t readyFrame;
                float lastStep;
            };
            return std::bit_cast<std::uint64_t>(Fields{readyFrame, lastStep});
        }
        void Write(std::uint64_t stamp) { std::memcpy(&readyFrame, &stamp, sizeof stamp); }
    };
    static_assert(offsetof(Slot, lastStep) == offsetof(Slot, readyFrame) + sizeof(std::uint32_t));
    struct Entry : RoutineWait {
        bool hooked = false;  // top is a RoutineStepHook
        // The coroutine resumed in place of MoveNext: top itself when it is a coroutine, a hooked
        // routine's DirectHandle (the pass only; Advance steps a hooked routine through its MoveNext).
        Enumerator::Handle direct;
        IEnumerator* top = nullptr;  // the innermost routine of the record's stack
        std::shared_ptr<Coroutine> record;
    };

    // Steps the record at list slot index until it yields a wait or ends.
    void Advance(std::size_t index);
    // After one step: ends, unwinds to the parent, or descends into a nested routine (true: step
    // again), or records the wait (false).
    bool Settle(std::size_t index, bool more, YieldValue* current);
    // The slow end of the pass's inlined step: errors, endings and waits other than one frame.
    void AfterFastStep(std::size_t index, Enumerator::Handle handle);
    void Classify(std::size_t index, YieldValue& current);
    void Finish(std::size_t index, Coroutine::EState state);
    void Fail(std::size_t index, const char* what);
    void SetTop(std::size_t index);
    // Gives the pass the entry's direct handle while it waits one frame.
    void Arm(std::size_t index) {
        const Entry& entry = entries_[index];
        slots_[index].fast = entry.wait == EWait::Frame ? entry.direct : Enumerator::Handle{};
    }
    // Takes an ended entry out of the pass; the slots move down after it.
    void MarkDead(std::size_t index);
    void Compact();
    // Releases routines stopped while routine code was on the stack.
    void FlushGraveyard();

    std::vector<Slot> slots_;
    std::vector<Entry> entries_;       // entries_[i] and slots_[i] are one routine
    std::size_t firstDead_ = NO_DEAD;  // lowest slot that ended since the last compaction
    static constexpr std::size_t NO_DEAD = static_cast<std::size_t>(-1);
    std::vector<std::shared_ptr<Coroutine>> endOfFrame_;
    std::vector<std::shared_ptr<Coroutine>> endOfFrameRunning_;
    std::vector<std::shared_ptr<Coroutine>> graveyard_;
    std::uint64_t frame_ = 0;
    float passGameTime_ = 0;
    std::size_t liveCount_ = 0;
    int depth_ = 0;  // routine code on the stack: a stop then only marks, the release comes later
};

}  // namespace rf::engine
