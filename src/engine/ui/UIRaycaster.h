#pragma once
// Finds what is under a screen point across every canvas, front to back in drawing order: canvases by
// sort order (a later canvas first on a tie), then within a canvas the later in the hierarchy first.
// Only graphics that are enabled, active, ray cast targets, under an enabled canvas, not in a canvas
// group that lets rays through and inside every mask above them are hit. The graphics' screen
// rectangles are gathered once into a flat table and reused until the UI's version moves on.
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/RaycastResult.h"

namespace rf::engine {

class Canvas;
class GameObject;
class Graphic;
class Transform;
class UIRuntime;

class UIRaycaster {
  public:
    explicit UIRaycaster(UIRuntime& runtime);

    // Every hit at the point, front first, appended to out after clearing it.
    void RaycastAll(Vector2 screen, std::vector<RaycastResult>& out);
    // The front hit, or an invalid result.
    RaycastResult RaycastFirst(Vector2 screen);
    // Graphics in the table (what a cast can hit right now).
    std::size_t TargetCount();
    // How many times the table was built (tests of the cache).
    std::uint64_t builds() const { return builds_; }

  private:
    struct Quad {
        Vector2 corners[4];
        bool Contains(Vector2 p) const;
    };
    // Axis-aligned bounds of what clips a graphic, with any rotated masks kept as quads beside.
    struct Clip {
        float minX, minY, maxX, maxY;
        std::uint32_t firstQuad, quadCount;
    };
    struct Target {
        float minX, minY, maxX, maxY;
        std::uint32_t clip;  // 0: nothing clips it
        std::uint32_t quad;  // NO_QUAD: axis aligned
        Graphic* graphic;
        GameObject* gameObject;
        int sortingOrder;
        std::uint32_t depth;
    };
    static constexpr std::uint32_t NO_QUAD = 0xFFFFFFFFu;

    struct WalkState {
        int sortingOrder;
        std::size_t group;
        std::uint32_t clip;
        bool blocked;
    };

    void EnsureBuilt();
    void Build();
    void Walk(GameObject* object, WalkState state, std::uint32_t& depth);
    // The clip of state.clip narrowed by a rectangle (local rect of a transform).
    std::uint32_t Narrow(std::uint32_t clip, const Transform& transform, Rect local);
    bool InClip(const Clip& clip, Vector2 p) const;
    bool MakeQuad(const Transform& transform, Rect local, Quad& quad, float bounds[4]) const;

    UIRuntime& runtime_;
    std::uint64_t builtVersion_ = 0;
    std::uint64_t builds_ = 0;
    std::vector<Target> targets_;
    std::vector<Clip> clips_;
    std::vector<Quad> quads_;
    // Per sorting group while building: targets in drawing order.
    struct Group {
        int sortingOrder;
        std::vector<Target> targets;
    };
    std::vector<Group> groups_;
};

}  // namespace rf::engine
