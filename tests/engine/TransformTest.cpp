/*
 * Checks how transforms combine along the parent chain, what reparenting preserves and how
 * siblings are ordered. The expected numbers come from applying the parent's scale, then its
 * rotation, then its position to a local point. The tests build small hierarchies in the fixture's
 * engine and read world and local values back after each change.
 */
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

namespace rf::engine::testing {
namespace {

class TransformTest : public EngineTest {};

// Compares each component with a tolerance, since rotations leave small rounding errors. Angles
// are compared as plain numbers, so 270 and -90 would not match.
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(TransformTest, WorldValuesFollowTheParentChain) {
    Transform* parent = GameObject::Create("P")->transform();
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalEulerAngles({0, 0, 90});  // x axis turns into y
    parent->SetLocalScale({2, 2, 2});
    Transform* child = GameObject::Create("C", parent)->transform();
    child->SetLocalPosition({1, 0, 0});

    // The local (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved by (10, 0, 0).
    ExpectNear(child->position(), {10, 2, 0});
    ExpectNear(child->eulerAngles(), {0, 0, 90});
    ExpectNear(child->lossyScale(), {2, 2, 2});
    // Here (0, 1, 0) becomes (0, 2, 0), then (-2, 0, 0), then (8, 0, 0); the inverse call undoes
    // these steps.
    ExpectNear(parent->TransformPoint({0, 1, 0}), {8, 0, 0});
    ExpectNear(parent->InverseTransformPoint({8, 0, 0}), {0, 1, 0});

    child->SetPosition({10, 0, 0});
    ExpectNear(child->localPosition(), {0, 0, 0});
    child->SetRotation(Quaternion::Identity());
    // Cancelling the parent's 90 degrees takes a local turn of -90, which is reported as 270.
    ExpectNear(child->localEulerAngles(), {0, 0, 270});
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalValues) {
    Transform* parent = GameObject::Create("P")->transform();
    parent->SetLocalPosition({5, 5, 0});
    parent->SetLocalScale({2, 1, 1});
    Transform* a = GameObject::Create("A")->transform();
    a->SetLocalPosition({7, 5, 0});
    Transform* b = GameObject::Create("B")->transform();
    b->SetLocalPosition({1, 1, 0});

    // By default the world values stay and the local ones are recomputed: x becomes (7 - 5) / 2 =
    // 1.
    a->SetParent(parent);
    ExpectNear(a->position(), {7, 5, 0});
    ExpectNear(a->localPosition(), {1, 0, 0});
    ExpectNear(a->lossyScale(), {1, 1, 1});
    // With false the local values stay, so the object moves in the world to (5 + 1 * 2, 5 + 1) =
    // (7, 6).
    b->SetParent(parent, false);
    ExpectNear(b->localPosition(), {1, 1, 0});
    ExpectNear(b->position(), {7, 6, 0});
    EXPECT_EQ(parent->childCount(), 2);
    EXPECT_EQ(engine->ActiveScene().rootCount(), 1u);

    a->SetParent(nullptr);
    ExpectNear(a->position(), {7, 5, 0});
    EXPECT_EQ(parent->childCount(), 1);

    parent->SetParent(b);  // its own child: refused
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_TRUE(log->Contains("Cannot make \"P\" a child of its own descendant \"B\""));
}

TEST_F(TransformTest, SiblingOrder) {
    Transform* p = GameObject::Create("P")->transform();
    Transform* a = GameObject::Create("A", p)->transform();
    Transform* b = GameObject::Create("B", p)->transform();
    Transform* c = GameObject::Create("C", p)->transform();
    auto order = [&] {
        std::string s;
        for (int i = 0; i < p->childCount(); ++i) s += p->GetChild(i)->gameObject()->name();
        return s;
    };
    EXPECT_EQ(order(), "ABC");
    EXPECT_EQ(c->GetSiblingIndex(), 2);
    c->SetAsFirstSibling();
    EXPECT_EQ(order(), "CAB");
    c->SetAsLastSibling();
    EXPECT_EQ(order(), "ABC");
    a->SetSiblingIndex(1);
    EXPECT_EQ(order(), "BAC");
    // An index past the end puts the object last.
    a->SetSiblingIndex(99);
    EXPECT_EQ(order(), "BCA");
    // B is already first, so a negative index leaves the order unchanged.
    b->SetSiblingIndex(-5);
    EXPECT_EQ(order(), "BCA");
    // With three children the valid indices are 0 to 2; outside them the result is null.
    EXPECT_EQ(p->GetChild(3), nullptr);
    EXPECT_EQ(p->GetChild(-1), nullptr);
    // Root objects have an order in their scene too.
    Transform* second = GameObject::Create("Second")->transform();
    second->SetAsFirstSibling();
    EXPECT_EQ(engine->ActiveScene().GetRootGameObjects().front(), second->gameObject());
}

}  // namespace
}  // namespace rf::engine::testing
