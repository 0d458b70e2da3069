// Arrays (owning and views) and lists with their cursor.
#include "odsp/Array.h"
#include "odsp/List.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ODSP::DataArray;
using ODSP::IndexArray;
using ODSP::List;
using ODSP::TSize;

DataArray MakeArray(std::vector<float> values)
{
    DataArray a;
    a.Resize(static_cast<TSize>(values.size()));
    a.SetSize(static_cast<TSize>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        a[static_cast<TSize>(i)] = values[i];
    return a;
}

std::vector<float> Contents(const DataArray& a)
{
    return std::vector<float>(a.GetPtr(), a.GetPtr() + a.Size());
}

TEST(Array, ResizeKeepsLeadingElementsAndClipsSize)
{
    // Resizing changes the capacity: shrinking clips size and keeps the first elements,
    // growing keeps everything, 0 releases the buffer.
    struct Case
    {
        TSize newCapacity, capacity, size;
        std::vector<float> kept;
    } cases[] = {
        {2, 2, 2, {1, 2}}, {8, 8, 4, {1, 2, 3, 4}}, {4, 4, 4, {1, 2, 3, 4}},
        {0, 0, 0, {}},     {-3, 0, 0, {}},
    };
    for (const Case& c : cases) {
        DataArray a = MakeArray({1, 2, 3, 4});
        a.Resize(c.newCapacity);
        EXPECT_EQ(a.GetCapacity(), c.capacity);
        EXPECT_EQ(a.Size(), c.size);
        EXPECT_EQ(Contents(a), c.kept);
        if (c.capacity == 0) {
            EXPECT_EQ(a.GetPtr(), nullptr);
        }
    }
}

TEST(Array, SetSizeZeroesNewElements)
{
    // Bringing elements into use in an owning array zeroes them.
    DataArray a;
    a.Resize(8);
    a.SetSize(8);
    for (TSize i = 0; i < 8; ++i)
        a[i] = 9;
    a.SetSize(2);
    a.SetSize(5);
    EXPECT_EQ(Contents(a), (std::vector<float>{9, 9, 0, 0, 0}));
    EXPECT_EQ(a.GetCapacity(), 8);
}

TEST(Array, AppendGrowsByStep)
{
    // A default array grows one element at a time; a larger step grows in steps.
    DataArray a;
    for (int i = 0; i < 3; ++i)
        a.Append(static_cast<float>(i));
    EXPECT_EQ(a.GetCapacity(), 3);
    EXPECT_EQ(a.Size(), 3);
    EXPECT_EQ(Contents(a), (std::vector<float>{0, 1, 2}));

    DataArray b;
    b.SetStep(4);
    for (int i = 0; i < 5; ++i)
        b.Append(static_cast<float>(i));
    EXPECT_EQ(b.GetCapacity(), 8);
    EXPECT_EQ(b.Size(), 5);
    // Appending an element of the array itself survives the reallocation.
    DataArray c = MakeArray({5});
    c.Append(c[0]);
    EXPECT_EQ(Contents(c), (std::vector<float>{5, 5}));
}

TEST(Array, AssignmentIntoOwningAndViewTargets)
{
    // An owning target takes exactly the source's size; a copy of a view owns its buffer with
    // step 1; a view target writes into the viewed buffer.
    DataArray five = MakeArray({0, 0, 0, 0, 0});
    five = MakeArray({1, 2, 3});
    EXPECT_EQ(five.GetCapacity(), 3);
    EXPECT_EQ(five.Size(), 3);
    EXPECT_EQ(Contents(five), (std::vector<float>{1, 2, 3}));

    float foreign[4] = {7, 8, 9, 10};
    DataArray view(foreign, 4);
    EXPECT_FALSE(view.OwnsBuffer());
    DataArray copy;
    copy = view;
    EXPECT_EQ(copy.GetStep(), 1);
    EXPECT_TRUE(copy.OwnsBuffer());
    EXPECT_NE(copy.GetPtr(), foreign);
    EXPECT_EQ(Contents(copy), (std::vector<float>{7, 8, 9, 10}));

    view = MakeArray({1, 2});
    EXPECT_EQ(view.GetPtr(), foreign);
    EXPECT_EQ(view.GetCapacity(), 4);
    EXPECT_EQ(view.Size(), 2);
    EXPECT_EQ(foreign[0], 1);
    EXPECT_EQ(foreign[1], 2);
    EXPECT_EQ(foreign[2], 9);

    DataArray self = MakeArray({4, 5});
    const DataArray& same = self; // assigned to itself through a second name
    self = same;
    EXPECT_EQ(Contents(self), (std::vector<float>{4, 5}));
}

TEST(Array, ViewsNeverFreeTheForeignBuffer)
{
    // Resizing a view to 0 only drops the pointer; growing it gives it a buffer of its own.
    float* foreign = new float[3]{1, 2, 3};
    {
        DataArray view(foreign, 3);
        view.Resize(0);
        EXPECT_EQ(view.GetPtr(), nullptr);
        EXPECT_EQ(view.GetCapacity(), 0);
    }
    {
        DataArray view(foreign, 3);
        view.Resize(6);
        EXPECT_TRUE(view.OwnsBuffer());
        EXPECT_NE(view.GetPtr(), foreign);
        EXPECT_EQ(Contents(view), (std::vector<float>{1, 2, 3}));
    }
    EXPECT_EQ(foreign[2], 3); // still alive: sanitizer builds would catch a free
    delete[] foreign;
}

TEST(Array, CopiesAreByValueOnly)
{
    // Arrays answer null to heap copies and to the class name query.
    IndexArray a;
    a.Append(4);
    EXPECT_EQ(a.ShallowCopy(), nullptr);
    EXPECT_EQ(a.DeepCopy(), nullptr);
    EXPECT_EQ(a.GetClassName(), nullptr);
    IndexArray b(a);
    EXPECT_EQ(b.Size(), 1);
    EXPECT_EQ(b[0], 4);
}

std::vector<int> Walk(List<int>& l)
{
    std::vector<int> out;
    for (auto* n = l.First(); n; n = n->next)
        out.push_back(n->value);
    std::vector<int> back;
    for (auto* n = l.Last(); n; n = n->prev)
        back.insert(back.begin(), n->value);
    EXPECT_EQ(out, back); // both link directions agree
    return out;
}

TEST(List, GoToClampsAndTracksCursor)
{
    // GoTo clamps to the ends, walks from the nearest known node and keeps the cursor index.
    List<int> l;
    EXPECT_EQ(l.GoTo(0), nullptr);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(l.Append(i * 10), i);
    const struct
    {
        int index, value, cursor;
    } steps[] = {{-5, 0, 0}, {25, 90, 9}, {3, 30, 3}, {4, 40, 4}, {8, 80, 8}, {7, 70, 7},
                 {2, 20, 2}, {2, 20, 2},  {6, 60, 6}, {1, 10, 1}, {9, 90, 9}, {5, 50, 5}};
    for (const auto& s : steps) {
        EXPECT_EQ(l.GoTo(s.index)->value, s.value) << s.index;
        EXPECT_EQ(l.CurrentIndex(), s.cursor);
    }
    for (int i = 9; i >= 0; --i)
        EXPECT_EQ(l[i], i * 10);
}

TEST(List, RemoveMovesCursorAndEmpties)
{
    // Removing moves the cursor to the neighbour; the last removal leaves index -1.
    List<int> l;
    for (int i = 0; i < 4; ++i)
        l.Append(i);
    l.Remove(l.GoTo(2));
    EXPECT_EQ(l.CurrentIndex(), 1);
    EXPECT_EQ(Walk(l), (std::vector<int>{0, 1, 3}));
    l.Remove(l.GoTo(0));
    EXPECT_EQ(l.CurrentIndex(), 0);
    EXPECT_EQ(l.GoTo(0)->value, 1);
    l.Remove(l.GoTo(5));
    EXPECT_EQ(Walk(l), (std::vector<int>{1}));
    l.Remove(l.GoTo(0));
    EXPECT_EQ(l.Size(), 0);
    EXPECT_EQ(l.CurrentIndex(), -1);
    EXPECT_EQ(l.GoTo(0), nullptr);
    EXPECT_EQ(l.Append(7), 0);
    EXPECT_EQ(Walk(l), (std::vector<int>{7}));
}

TEST(List, InsertSortedKeepsEqualKeysInOrder)
{
    // Equal keys keep their insertion order; the key may be any field of the element.
    struct Rec
    {
        int key;
        char tag;
    };
    List<Rec> l;
    const Rec in[] = {{5, 'a'}, {3, 'b'}, {5, 'c'}, {1, 'd'}, {9, 'e'}, {0, 'f'}};
    for (const Rec& r : in)
        l.InsertSorted(r, [](const Rec& x) { return x.key; });
    std::string tags;
    for (TSize i = 0; i < l.Size(); ++i)
        tags += l[i].tag;
    EXPECT_EQ(tags, "fdbace");
    List<int> plain;
    for (int v : {5, 3, 5, 1})
        plain.InsertSorted(v);
    EXPECT_EQ(Walk(plain), (std::vector<int>{1, 3, 5, 5}));
}

TEST(List, AssignmentReplacesElements)
{
    // Assignment drops every element and appends the source's in order.
    List<int> a, b;
    for (int i = 0; i < 3; ++i)
        a.Append(i);
    for (int i = 0; i < 5; ++i)
        b.Append(100 + i);
    b = a;
    EXPECT_EQ(Walk(b), (std::vector<int>{0, 1, 2}));
    List<int> c(a);
    EXPECT_EQ(Walk(c), (std::vector<int>{0, 1, 2}));
    const List<int>& same = a; // assigned to itself through a second name
    a = same;
    EXPECT_EQ(Walk(a), (std::vector<int>{0, 1, 2}));
    List<int> empty;
    b = empty;
    EXPECT_EQ(b.Size(), 0);
}

} // namespace
