// The UI ray cast against a plain loop over the same world rectangles. A canvas holds 5,000 images
// (50 panels of 100, random sizes and places over a 1280 × 720 screen); 10,000 random pointer
// positions are cast. The product is the toolkit's cast (every hit, front to back, through its cached
// table); the anchor keeps the same rectangles in a flat array in drawing order, tests each position
// against all of them, collects the hits and sorts them front to back. Both run in memory, alternating,
// on the same positions; the figure is the median of the per-repetition time ratios and their spread.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRaycaster.h"
#include "engine/ui/UIRuntime.h"

namespace {

using namespace rf::engine;

constexpr int PANELS = 50;
constexpr int IMAGES_PER_PANEL = 100;
constexpr int POSITIONS = 10000;
constexpr int REPETITIONS = 11;

struct Rng {
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    float Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<float>(s >> 40) / static_cast<float>(1u << 24);
    }
};

struct FlatRect {
    float minX, minY, maxX, maxY;
    std::uint32_t depth;
};

struct FlatHit {
    std::uint32_t index, depth;
};

// The anchor: every rectangle tested, hits collected and sorted front (highest depth) first.
std::size_t FlatCast(const std::vector<FlatRect>& rects, const std::vector<Vector2>& points,
                     std::vector<FlatHit>& hits, std::uint64_t& frontSum) {
    std::size_t total = 0;
    for (Vector2 p : points) {
        hits.clear();
        for (std::uint32_t i = 0; i < rects.size(); ++i) {
            const FlatRect& r = rects[i];
            if (p.x >= r.minX && p.x < r.maxX && p.y >= r.minY && p.y < r.maxY) hits.push_back({i, r.depth});
        }
        std::sort(hits.begin(), hits.end(),
                  [](const FlatHit& a, const FlatHit& b) { return a.depth > b.depth; });
        total += hits.size();
        if (!hits.empty()) frontSum += hits.front().depth;
    }
    return total;
}

std::size_t ToolkitCast(UIRaycaster& caster, const std::vector<Vector2>& points,
                        std::vector<RaycastResult>& hits, std::uint64_t& frontSum) {
    std::size_t total = 0;
    for (Vector2 p : points) {
        caster.RaycastAll(p, hits);
        total += hits.size();
        if (!hits.empty()) frontSum += hits.front().depth;
    }
    return total;
}

template <typename F>
double Seconds(F&& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    Settings settings;
    settings.clock = EClockMode::Fixed;
    Engine engine(settings);
    Screen::SetResolution(1280, 720);
    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<Canvas>();

    Rng rng;
    std::vector<Image*> images;
    for (int p = 0; p < PANELS; ++p) {
        GameObject* panel = GameObject::Create("Panel", canvasObject->transform());
        auto* panelRect = panel->AddComponent<RectTransform>();
        panelRect->SetAnchorMin({0, 0});
        panelRect->SetAnchorMax({1, 1});
        panelRect->SetSizeDelta({0, 0});
        for (int i = 0; i < IMAGES_PER_PANEL; ++i) {
            GameObject* g = GameObject::Create("Image", panel->transform());
            auto* rect = g->AddComponent<RectTransform>();
            rect->SetAnchorMin({0, 0});
            rect->SetAnchorMax({0, 0});
            rect->SetSizeDelta({20 + rng.Next() * 180, 20 + rng.Next() * 100});
            rect->SetAnchoredPosition({rng.Next() * 1280, rng.Next() * 720});
            images.push_back(g->AddComponent<Image>());
        }
    }
    std::vector<Vector2> points(POSITIONS);
    for (auto& p : points) p = {rng.Next() * 1280, rng.Next() * 720};

    // The same world rectangles, in drawing order (depth is the drawing index).
    std::vector<FlatRect> flat;
    flat.reserve(images.size());
    for (std::uint32_t i = 0; i < images.size(); ++i) {
        auto corners = images[i]->rectTransform()->GetWorldCorners();
        flat.push_back({corners[0].x, corners[0].y, corners[2].x, corners[2].y, i});
    }

    UIRaycaster& caster = UIRuntime::Get().Raycaster();
    std::vector<RaycastResult> toolkitHits;
    std::vector<FlatHit> flatHits;
    std::uint64_t toolkitFront = 0, flatFront = 0;
    // Warm both (and build the toolkit's table) before timing; the results must agree.
    std::size_t toolkitTotal = ToolkitCast(caster, points, toolkitHits, toolkitFront);
    std::size_t flatTotal = FlatCast(flat, points, flatHits, flatFront);
    if (toolkitTotal != flatTotal || toolkitFront != flatFront || caster.TargetCount() != images.size()) {
        std::fprintf(stderr, "the casts disagree: %zu / %zu hits, front sums %llu / %llu\n", toolkitTotal,
                     flatTotal, static_cast<unsigned long long>(toolkitFront),
                     static_cast<unsigned long long>(flatFront));
        return 1;
    }
    std::printf("%zu graphics, %d positions, %.1f hits per position\n", images.size(), POSITIONS,
                static_cast<double>(flatTotal) / POSITIONS);

    std::vector<double> ratios;
    for (int r = 0; r < REPETITIONS; ++r) {
        std::uint64_t sink = 0;
        double anchor = 0, product = 0;
        // Alternate which side goes first.
        if (r % 2 == 0) {
            anchor = Seconds([&] { FlatCast(flat, points, flatHits, sink); });
            product = Seconds([&] { ToolkitCast(caster, points, toolkitHits, sink); });
        } else {
            product = Seconds([&] { ToolkitCast(caster, points, toolkitHits, sink); });
            anchor = Seconds([&] { FlatCast(flat, points, flatHits, sink); });
        }
        std::printf("repetition %d: toolkit %.2f ms, flat loop %.2f ms\n", r, product * 1e3, anchor * 1e3);
        ratios.push_back(product / anchor);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("ui.raycast_vs_flat_loop: %.2f (goal <= 3) [%.2f..%.2f]\n", ratios[ratios.size() / 2],
                ratios.front(), ratios.back());
    return 0;
}
