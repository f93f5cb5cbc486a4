#pragma once
// One figure line from a run's repetitions: the median of the per-repetition ratios and their spread,
// "NAME: VALUE (goal REL TARGET) [MIN..MAX] NOTE". Repetition i of the anchor pairs with repetition i
// of the measured case; with random interleaving on, the two run alternately through the run.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace rf::bench {

enum class ERatio : unsigned char {
    AnchorOverMeasured,  // a speed figure: above 1 when the measured case is faster
    MeasuredOverAnchor,  // a cost figure: how many times the anchor's time the measured case takes
};

inline void PrintRatioFigure(FigureReporter& reporter, const std::string& name, const std::string& anchor,
                             const std::string& measured, ERatio kind, const char* goal,
                             const char* note = "") {
    const auto& a = reporter.times[anchor];
    const auto& m = reporter.times[measured];
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(a.size(), m.size()); ++i) {
        if (a[i] <= 0 || m[i] <= 0) continue;
        ratios.push_back(kind == ERatio::AnchorOverMeasured ? a[i] / m[i] : m[i] / a[i]);
    }
    if (ratios.empty()) {
        std::printf("%s: 0 (goal %s) [no repetitions] %s\n", name.c_str(), goal, note);
        return;
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("%s: %.3f (goal %s) [%.3f..%.3f] %s\n", name.c_str(), ratios[ratios.size() / 2], goal,
                ratios.front(), ratios.back(), note);
}

}  // namespace rf::bench
