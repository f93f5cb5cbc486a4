/*
 * Answers point queries from a flat table of hit rectangles. When the runtime's version has moved,
 * Build walks the tree under each active root canvas, collects targets into sorting groups, then
 * orders and flattens them. Casts scan the result in order, testing bounds, then the rotated quad,
 * then the clip. Targets refer to clips_ and quads_ by index, so the three vectors are cleared and
 * refilled together.
 */
#include "engine/ui/UIRaycaster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRuntime.h"

namespace rf::engine {
namespace {

constexpr float ALIGNED_EPSILON = 1e-4f;

// Twice the signed area of triangle a, b, p; zero means p is on the line. For a (0,0), b (0,2), p
// (1,1) it is 0 * 1 - 2 * 1 = -2.
float Cross(Vector2 a, Vector2 b, Vector2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

}  // namespace

bool UIRaycaster::Quad::Contains(Vector2 p) const {
    // Inside a convex quad: on the same side of all four edges, whichever way round they run.
    bool anyNegative = false, anyPositive = false;
    for (int i = 0; i < 4; ++i) {
        float c = Cross(corners[i], corners[(i + 1) % 4], p);
        anyNegative = anyNegative || c < 0;
        anyPositive = anyPositive || c > 0;
    }
    // A zero sets neither flag, so a point on an edge counts as inside.
    return !(anyNegative && anyPositive);
}

UIRaycaster::UIRaycaster(UIRuntime& runtime) : runtime_(runtime) {}

// Returns true when the bounds alone cannot decide a hit and the quad must be tested too. Corners
// run from the local origin up the left edge and round, an order the alignment check relies on. A
// quarter turn also returns true, as its left edge ends up horizontal.
bool UIRaycaster::MakeQuad(const Transform& transform, Rect local, Quad& quad, float bounds[4]) const {
    Vector3 corners[4] = {{local.x, local.y, 0},
                          {local.x, local.y + local.height, 0},
                          {local.x + local.width, local.y + local.height, 0},
                          {local.x + local.width, local.y, 0}};
    bounds[0] = bounds[1] = std::numeric_limits<float>::infinity();
    bounds[2] = bounds[3] = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < 4; ++i) {
        Vector3 w = transform.TransformPoint(corners[i]);
        quad.corners[i] = {w.x, w.y};
        bounds[0] = std::min(bounds[0], w.x);
        bounds[1] = std::min(bounds[1], w.y);
        bounds[2] = std::max(bounds[2], w.x);
        bounds[3] = std::max(bounds[3], w.y);
    }
    // Axis aligned when the left edge is vertical and the bottom edge horizontal.
    bool aligned = std::fabs(quad.corners[0].x - quad.corners[1].x) < ALIGNED_EPSILON &&
                   std::fabs(quad.corners[0].y - quad.corners[3].y) < ALIGNED_EPSILON;
    return !aligned;
}

// Appends a new clip and leaves the parent as it was, because siblings still use it. A parent
// spanning x 0 to 100 and a mask from 50 to 150 give 50 to 100; without overlap min passes max and
// InClip refuses every point.
std::uint32_t UIRaycaster::Narrow(std::uint32_t clip, const Transform& transform, Rect local) {
    Quad quad;
    float b[4];
    bool rotated = MakeQuad(transform, local, quad, b);
    Clip parent = clips_[clip];
    Clip next{std::max(parent.minX, b[0]),
              std::max(parent.minY, b[1]),
              std::min(parent.maxX, b[2]),
              std::min(parent.maxY, b[3]),
              parent.firstQuad,
              parent.quadCount};
    if (rotated) {
        // InClip reads a clip's quads as one run, so the parent's are copied to the end first.
        // With 5 quads stored and a parent run of 1 at index 2, the new run is 2 quads from index
        // 5.
        next.firstQuad = static_cast<std::uint32_t>(quads_.size());
        for (std::uint32_t i = 0; i < parent.quadCount; ++i) quads_.push_back(quads_[parent.firstQuad + i]);
        quads_.push_back(quad);
        next.quadCount = parent.quadCount + 1;
    }
    clips_.push_back(next);
    return static_cast<std::uint32_t>(clips_.size() - 1);
}

bool UIRaycaster::InClip(const Clip& clip, Vector2 p) const {
    if (p.x < clip.minX || p.x >= clip.maxX || p.y < clip.minY || p.y >= clip.maxY) return false;
    for (std::uint32_t i = 0; i < clip.quadCount; ++i)
        if (!quads_[clip.firstQuad + i].Contains(p)) return false;
    return true;
}

// state is passed by value, so what an object sets reaches its descendants but not its siblings;
// depth is shared and counts on through the whole root canvas. The first loop ends before any
// graphic is recorded, so a mask or group covers graphics on its own object whatever the component
// order.
void UIRaycaster::Walk(GameObject* object, WalkState state, std::uint32_t& depth) {
    if (!object->activeInHierarchy() || object->IsPendingDestroy()) return;
    const Transform& transform = *object->transform();
    auto* rect = dynamic_cast<const RectTransform*>(&transform);
    std::size_t count = object->ComponentCount();
    bool hasCanvas = false, anyCanvasEnabled = false;
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = object->ComponentAt(i);
        if (auto* canvas = dynamic_cast<Canvas*>(c)) {
            hasCanvas = true;
            if (!canvas->enabled()) continue;
            anyCanvasEnabled = true;
            if (canvas->overrideSorting() && !canvas->isRootCanvas()) {
                groups_.push_back({canvas->sortingOrder(), {}});
                // Kept as an index, since a later push_back may move the groups.
                state.group = groups_.size() - 1;
                state.sortingOrder = canvas->sortingOrder();
            }
        } else if (auto* group = dynamic_cast<CanvasGroup*>(c)) {
            if (!group->enabled()) continue;
            // Once blocked, descendants stay blocked even under a group that does take rays,
            // unless a group ignores its parents and starts afresh from its own flag.
            state.blocked = group->ignoreParentGroups() ? !group->blocksRaycasts()
                                                        : (state.blocked || !group->blocksRaycasts());
        } else if (auto* mask = dynamic_cast<Mask*>(c)) {
            if (rect && mask->MaskEnabled()) state.clip = Narrow(state.clip, transform, rect->rect());
        } else if (auto* mask2d = dynamic_cast<RectMask2D*>(c)) {
            if (rect && mask2d->isActiveAndEnabled())
                state.clip = Narrow(state.clip, transform, mask2d->ClipRect());
        }
    }
    // A canvas switched off hides what is below it.
    if (hasCanvas && !anyCanvasEnabled) return;
    for (std::size_t i = 0; i < count; ++i) {
        auto* graphic = dynamic_cast<Graphic*>(object->ComponentAt(i));
        if (!graphic || !graphic->isActiveAndEnabled()) continue;
        // Counted before the target checks: if the first graphic takes no rays, the second still
        // gets depth 1.
        std::uint32_t at = depth++;
        if (!rect || !graphic->raycastTarget() || state.blocked) continue;
        Quad quad;
        float b[4];
        Target t{};
        bool rotated = MakeQuad(transform, rect->rect(), quad, b);
        t.minX = b[0];
        t.minY = b[1];
        t.maxX = b[2];
        t.maxY = b[3];
        t.clip = state.clip;
        t.quad = NO_QUAD;
        if (rotated) {
            t.quad = static_cast<std::uint32_t>(quads_.size());
            quads_.push_back(quad);
        }
        t.graphic = graphic;
        t.gameObject = object;
        t.sortingOrder = state.sortingOrder;
        t.depth = at;
        groups_[state.group].targets.push_back(t);
    }
    for (int i = 0; i < transform.childCount(); ++i) Walk(transform.GetChild(i)->gameObject(), state, depth);
}

void UIRaycaster::Build() {
    ++builds_;
    targets_.clear();
    clips_.clear();
    quads_.clear();
    groups_.clear();
    float inf = std::numeric_limits<float>::infinity();
    // Entry 0 must be the unbounded clip, as casts skip the clip test for index 0.
    clips_.push_back({-inf, -inf, inf, inf, 0, 0});
    for (Canvas* canvas : runtime_.Canvases()) {
        // Nested canvases are reached by Walk from their root; starting from them too would list
        // their graphics twice.
        if (!canvas->isActiveAndEnabled() || !canvas->isRootCanvas()) continue;
        groups_.push_back({canvas->sortingOrder(), {}});
        WalkState state{canvas->sortingOrder(), groups_.size() - 1, 0, false};
        std::uint32_t depth = 0;
        Walk(canvas->gameObject(), state, depth);
    }
    // Front to back: higher sort orders first, a later group first on a tie, and inside a group the
    // later drawn first.
    std::vector<std::size_t> order(groups_.size());
    std::iota(order.begin(), order.end(), 0);
    // Sort orders 0, 5, 0 for groups 0, 1, 2 give the sequence 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (groups_[a].sortingOrder != groups_[b].sortingOrder)
            return groups_[a].sortingOrder > groups_[b].sortingOrder;
        return a > b;
    });
    for (std::size_t g : order) {
        auto& targets = groups_[g].targets;
        targets_.insert(targets_.end(), targets.rbegin(), targets.rend());
    }
    groups_.clear();
    builtVersion_ = runtime_.version();
}

void UIRaycaster::EnsureBuilt() {
    // builtVersion_ starts at 0 and the runtime's version at 1, so the first query builds. The
    // table holds raw pointers, so removing a graphic must bump the version before the next cast.
    if (builtVersion_ != runtime_.version()) Build();
}

std::size_t UIRaycaster::TargetCount() {
    EnsureBuilt();
    return targets_.size();
}

void UIRaycaster::RaycastAll(Vector2 p, std::vector<RaycastResult>& out) {
    EnsureBuilt();
    out.clear();
    for (const Target& t : targets_) {
        if (p.x < t.minX || p.x >= t.maxX || p.y < t.minY || p.y >= t.maxY) continue;
        if (t.quad != NO_QUAD && !quads_[t.quad].Contains(p)) continue;
        if (t.clip != 0 && !InClip(clips_[t.clip], p)) continue;
        RaycastResult& r = out.emplace_back();
        r.gameObject = t.gameObject;
        r.graphic = t.graphic;
        r.sortingOrder = t.sortingOrder;
        r.depth = t.depth;
        r.index = static_cast<int>(out.size() - 1);
        r.screenPosition = p;
    }
}

// Applies the same three tests as RaycastAll and must stay in step with it, but stops at the first
// match and leaves index at its default.
RaycastResult UIRaycaster::RaycastFirst(Vector2 p) {
    EnsureBuilt();
    for (const Target& t : targets_) {
        if (p.x < t.minX || p.x >= t.maxX || p.y < t.minY || p.y >= t.maxY) continue;
        if (t.quad != NO_QUAD && !quads_[t.quad].Contains(p)) continue;
        if (t.clip != 0 && !InClip(clips_[t.clip], p)) continue;
        RaycastResult r;
        r.gameObject = t.gameObject;
        r.graphic = t.graphic;
        r.sortingOrder = t.sortingOrder;
        r.depth = t.depth;
        r.screenPosition = p;
        return r;
    }
    return {};
}

}  // namespace rf::engine
