/*
 * Declares the number codes and the operations for building a sequence step by step. A caller gets
 * a paused sequence from GetEmptySequence, passes it to the Do operations with a target, a
 * duration and an add kind, and starts it when it is complete. Add kinds travel as plain int and
 * are turned into ETweenAddKind only where a tween is placed. The name tables pair each enum value
 * with its text.
 */
#pragma once
// Tween-building helpers the scripts compose timed motion sequences with. Every operation wraps the
// tweening library and returns the tween or sequence it made.
#include "core/text/EnumNames.h"
#include "engine/Transform.h"
#include "engine/tween/TweenManager.h"

namespace rf {

// Each value is written out and has an entry in a name table below; a new one has to be added in
// both places.
enum class ETweenTargetKind : int { None = 0, SelfPlayer = 1, Npc = 2, Camera = 3, Door = 4, Ground = 5 };
enum class ETweenActionKind : int {
    None = 0,
    DOMove = 1,
    DORotate = 2,
    DOLookAt = 3,
    DOShake = 4,
    DOEmpty = 5
};
// A separate numbering from ETweenActionKind: 1 is Talk here but DOMove there, so a bare number
// means nothing without its enum.
enum class ETweenActionCustomKind : int {
    None = 0,
    Talk = 1,
    Visible = 2,
    PathMove = 3,
    Position = 4,
    Emoji = 5
};
// Has no zero value, unlike the enums above. Callers pass these numbers as int, so renumbering
// them changes what existing calls do.
enum class ETweenAddKind : int { Append = 1, Join = 2, Prepend = 3 };

inline constexpr auto TWEEN_TARGET_KIND_NAMES =
    core::EnumNames<ETweenTargetKind>({{"None", ETweenTargetKind::None},
                                       {"SelfPlayer", ETweenTargetKind::SelfPlayer},
                                       {"Npc", ETweenTargetKind::Npc},
                                       {"Camera", ETweenTargetKind::Camera},
                                       {"Door", ETweenTargetKind::Door},
                                       {"Ground", ETweenTargetKind::Ground}});
inline constexpr auto TWEEN_ACTION_KIND_NAMES =
    core::EnumNames<ETweenActionKind>({{"None", ETweenActionKind::None},
                                       {"DOMove", ETweenActionKind::DOMove},
                                       {"DORotate", ETweenActionKind::DORotate},
                                       {"DOLookAt", ETweenActionKind::DOLookAt},
                                       {"DOShake", ETweenActionKind::DOShake},
                                       {"DOEmpty", ETweenActionKind::DOEmpty}});
inline constexpr auto TWEEN_ACTION_CUSTOM_KIND_NAMES =
    core::EnumNames<ETweenActionCustomKind>({{"None", ETweenActionCustomKind::None},
                                             {"Talk", ETweenActionCustomKind::Talk},
                                             {"Visible", ETweenActionCustomKind::Visible},
                                             {"PathMove", ETweenActionCustomKind::PathMove},
                                             {"Position", ETweenActionCustomKind::Position},
                                             {"Emoji", ETweenActionCustomKind::Emoji}});
// The texts match the enumerator names exactly; renaming an enumerator does not change its text.
inline constexpr auto TWEEN_ADD_KIND_NAMES = core::EnumNames<ETweenAddKind>(
    {{"Append", ETweenAddKind::Append}, {"Join", ETweenAddKind::Join}, {"Prepend", ETweenAddKind::Prepend}});

// Accessors that let tweens drive a transform; each carries the transform's life token, so a tween
// whose object was destroyed stops touching it.
struct TweenTargets {
    // All four throw std::invalid_argument for a null transform.
    static engine::TweenAccessor<engine::Vector3> Position(engine::Transform* t);
    static engine::TweenAccessor<engine::Vector3> LocalPosition(engine::Transform* t);
    static engine::TweenAccessor<engine::Vector3> LocalScale(engine::Transform* t);
    static engine::TweenAccessor<engine::Quaternion> Rotation(engine::Transform* t);
};

// Holds no state of its own: all methods are static and work on the shared TweenManager or on the
// sequence passed in.
class TweenPack {
  public:
    static void Init();
    // The tween comes back paused and belongs to no sequence yet.
    static engine::FloatTween* GetEmptyTween(float value, float duration);
    // Never truly empty: it already holds a short filler tween, which counts towards its length.
    static engine::Sequence* GetEmptySequence();
    // Adds a wait of the given duration. It never joins the previous step, even when addKind is
    // Join.
    static engine::Tween* DoCountingTime(engine::Sequence* sequence, float duration, float value,
                                         int addKind);
    // Moves in the parent's space; x, y and z are the end position, not an offset.
    static engine::Tween* DoLocalMove(engine::Sequence* sequence, engine::Transform* target, float x, float y,
                                      float z, float duration, int addKind);
    // Takes the end position in world space.
    static engine::Tween* DoMove(engine::Sequence* sequence, engine::Transform* target, float x, float y,
                                 float z, float duration, int addKind);
    static engine::Tween* DoRotate(engine::Sequence* sequence, engine::Transform* target, float x, float y,
                                   float z, float duration, int addKind);
    // Strength is given per axis, so a zero leaves that axis out of the shake.
    static engine::Tween* DoShake(engine::Sequence* sequence, engine::Transform* target, float duration,
                                  float strengthX, float strengthY, float strengthZ, int vibrato,
                                  int randomness, int addKind);
    // Here x, y and z are the point to face, not angles as in DoRotate.
    static engine::Tween* DoLookAt(engine::Sequence* sequence, engine::Transform* target, float x, float y,
                                   float z, float duration, int addKind);

    // Places a tween in the sequence by add kind: Join with the previous step, Append after the last,
    // anything else before the first.
    static void Add(engine::Sequence* sequence, engine::Tween* tween, int addKind);
};

}  // namespace rf
