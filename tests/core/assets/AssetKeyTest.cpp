#include <gtest/gtest.h>

#include "core/assets/AssetKey.h"

namespace rf::core {
namespace {

TEST(AssetKey, FileNameWithoutItsLastExtension) {
    struct Case {
        const char* path;
        const char* key;
    };
    const Case cases[] = {
        {"UI/Panels/Panel_Main.asset", "Panel_Main"},
        {"UI/Panels/Panel_Main.prefab", "Panel_Main"},
        {"a/b.c.d", "b.c"},
        {"Panel.prefab", "Panel"},     // no folder
        {"UI/Atlas/Main/btn_ok", ""},  // no "." at all
        {"UI/.hidden", ""},            // "." first in the file name
        {"/Panel.prefab", "/Panel"},   // "/" first: the whole path counts
        {"a/b/", ""},                  // nothing after the last "/"
        {"a.b/c", ""},                 // the "." is in a folder, not the file name
        {"", ""},
        {"x.", "x"},
        {"Particle_00007.prefab", "Particle_00007"},
    };
    for (const auto& c : cases) EXPECT_EQ(AssetKey::Of(c.path), c.key) << c.path;
}

}  // namespace
}  // namespace rf::core
