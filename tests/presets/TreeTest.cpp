// The n-ary tree of the browser models: insertion, pre-order walking, depth, erasing, misuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/base/tree_msvc.h"

namespace {

using StrTree = tree<std::string>;

std::vector<std::string> Walk(StrTree& t)
{
    std::vector<std::string> out;
    for (auto it = t.Begin(); it != t.End(); it.Next())
        out.push_back(*it + "@" + std::to_string(t.Depth(it)));
    return out;
}

// A top level a, b, c where a has children a1 (with a11) and a2.
void Build(StrTree& t, StrTree::pre_order_iterator& a)
{
    a = t.InsertBefore(t.End(), "a");
    t.InsertBefore(t.End(), "b");
    t.InsertBefore(t.End(), "c");
    auto a1 = t.AddChild(a, "a1");
    t.AddChild(a, "a2");
    t.AddChild(a1, "a11");
}

TEST(Tree, EmptyTreeBeginsAtItsEnd)
{
    // A new tree's first item is head itself, so a walk visits nothing.
    StrTree t;
    EXPECT_TRUE(t.Begin() == t.End());
    EXPECT_EQ(t.Size(), 0);
    EXPECT_TRUE(t.Empty());
}

TEST(Tree, PreOrderVisitsChildrenBeforeSiblingsAndEndsOnHead)
{
    // Pre-order with depths; the walk from the last top-level item reaches head.
    StrTree t;
    StrTree::pre_order_iterator a;
    Build(t, a);
    EXPECT_EQ(Walk(t), (std::vector<std::string>{"a@0", "a1@1", "a11@2", "a2@1", "b@0", "c@0"}));
    EXPECT_EQ(t.Size(), 6);
    EXPECT_EQ(t.ChildCount(a), 2);
    EXPECT_EQ(*t.Parent(StrTree::pre_order_iterator(a.node->first_child)), "a");
}

TEST(Tree, SkipChildrenFlagMovesToNextSiblingOnceAndClears)
{
    // With the flag set Next goes past the children, and the flag is cleared for the next step.
    StrTree t;
    StrTree::pre_order_iterator a;
    Build(t, a);
    auto it = t.Begin();
    it.skip_children = true;
    it.Next();
    EXPECT_EQ(*it, "b");
    EXPECT_FALSE(it.skip_children);
    it = t.Begin();
    it.Next();
    EXPECT_EQ(*it, "a1");
}

TEST(Tree, PreviousAndBackRetraceTheWalk)
{
    // Previous goes to the previous sibling's deepest last descendant, or to the parent.
    StrTree t;
    StrTree::pre_order_iterator a;
    Build(t, a);
    auto it = t.Begin();
    it.Forward(5);
    EXPECT_EQ(*it, "c");
    std::vector<std::string> back;
    for (int i = 0; i < 5; ++i) {
        it.Previous();
        back.push_back(*it);
    }
    EXPECT_EQ(back, (std::vector<std::string>{"b", "a2", "a11", "a1", "a"}));
    it.Forward(4);
    it.Back(2);
    EXPECT_EQ(*it, "a11");
}

TEST(Tree, DeleteChildrenAndClearLeaveAConsistentTree)
{
    // Collapsing an item removes its whole subtree; inserting afterwards still links correctly.
    StrTree t;
    StrTree::pre_order_iterator a;
    Build(t, a);
    t.DeleteChildren(a);
    EXPECT_EQ(t.ChildCount(a), 0);
    EXPECT_EQ(Walk(t), (std::vector<std::string>{"a@0", "b@0", "c@0"}));
    t.AddChild(a, "x");
    EXPECT_EQ(Walk(t), (std::vector<std::string>{"a@0", "x@1", "b@0", "c@0"}));
    // Erasing the middle top-level item and the first child keep the chains intact.
    auto b = t.Begin();
    b.Forward(2);
    t.Erase(b);
    EXPECT_EQ(Walk(t), (std::vector<std::string>{"a@0", "x@1", "c@0"}));
    t.Clear();
    EXPECT_EQ(t.Size(), 0);
    t.InsertBefore(t.End(), "again");
    EXPECT_EQ(Walk(t), (std::vector<std::string>{"again@0"}));
}

TEST(Tree, InsertBeforeAFirstChildBecomesTheNewFirstChild)
{
    StrTree t;
    auto a = t.InsertBefore(t.End(), "a");
    auto a1 = t.AddChild(a, "a1");
    t.InsertBefore(a1, "a0");
    EXPECT_EQ(Walk(t), (std::vector<std::string>{"a@0", "a0@1", "a1@1"}));
    EXPECT_EQ(t.ChildCount(a), 2);
}

using TreeDeathTest = ::testing::Test;

TEST(TreeDeathTest, MisuseEndsTheProcessWithTheAssertionText)
{
    // Each misuse is a broken invariant of the caller: the process ends and names the check.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StrTree t;
    EXPECT_DEATH(t.AddChild(t.End(), "x"), "pos != &mHead");
    EXPECT_DEATH(t.Erase(t.End()), "cur != &mHead");
    StrTree::pre_order_iterator none;
    EXPECT_DEATH(none.Next(), "node != nullptr");
    EXPECT_DEATH(none.Previous(), "node != nullptr");
    EXPECT_DEATH((void)t.Depth(none), "position.node != nullptr");
    EXPECT_DEATH((void)t.Parent(none), "position.node != nullptr");
}

} // namespace
