/*
 * Takes one pool through its whole life and checks the idle count and the identity of the objects
 * at each stage. The steps depend on each other: three objects are taken from a pool that started
 * with two, then all are released, which fills it to its maximum of three for the overflow,
 * pre-warm and order checks that follow. Destroyed objects are gone only after the engine has
 * stepped.
 */
#include "client/boot/ObjectPoolManager.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace rf {
namespace {

TEST(ObjectPoolManagerTest, GetReleaseAndPreWarm) {
    // Declared first so that the engine exists before any game object is made and outlives them
    // all in this test.
    engine::Engine engine;
    auto* pools = engine::GameObject::Create("GameManager")->AddComponent<ObjectPoolManager>();
    int made = 0;
    // The factory runs twice before CreatePool returns. The counter is captured by reference, so
    // later calls made by Get are counted too.
    ASSERT_TRUE(pools->CreatePool("hit", 2, 3, [&made] {
        ++made;
        return engine::GameObject::Create("Hit" + std::to_string(made));
    }));
    EXPECT_FALSE(pools->CreatePool("hit", 0, 1, [] { return engine::GameObject::Create("x"); }))
        << "a taken name is refused";
    EXPECT_EQ(made, 2);
    // The refused call asked for no idle objects; the count of 2 shows that it did not replace or
    // empty the existing pool.
    EXPECT_EQ(pools->IdleCount("hit"), 2);

    auto* a = pools->Get("hit");
    auto* b = pools->Get("hit");
    auto* c = pools->Get("hit");  // the pool is empty now: a new one is made
    EXPECT_EQ(made, 3);
    EXPECT_TRUE(a->activeSelf() && c->activeSelf());
    // An object handed out has no parent, so the caller can place it in the scene freely.
    EXPECT_EQ(a->transform()->parent(), nullptr);

    EXPECT_TRUE(pools->Release("hit", a));
    EXPECT_FALSE(a->activeSelf());
    // The call still returns true, but the object is not stored twice. Otherwise the idle count
    // would be 2 and two later Gets could hand out the same object.
    EXPECT_TRUE(pools->Release("hit", a)) << "a second release of the same object is harmless";
    EXPECT_EQ(pools->IdleCount("hit"), 1);
    pools->Release("hit", b);
    pools->Release("hit", c);
    EXPECT_EQ(pools->IdleCount("hit"), 3);
    // This object never came from the pool. Release takes it anyway, and only the full pool keeps
    // it from being stored.
    auto* extra = engine::GameObject::Create("Extra");
    pools->Release("hit", extra);  // over the maximum: destroyed at the end of the frame
    engine.Step();
    EXPECT_EQ(pools->IdleCount("hit"), 3);
    EXPECT_EQ(engine::GameObject::Find("Extra"), nullptr);

    EXPECT_EQ(pools->Get("unknown"), nullptr);
    EXPECT_FALSE(pools->Release("unknown", a));
    pools->PreWarm("hit", 10);
    EXPECT_EQ(pools->IdleCount("hit"), 3) << "pre-warming stops at the maximum";
    // Idle objects form a stack: a, b and c went in, in that order, so c is on top.
    EXPECT_EQ(pools->Get("hit"), c) << "the last released comes back first";
}

}  // namespace
}  // namespace rf
