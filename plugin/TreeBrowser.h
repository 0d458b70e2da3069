// The part both browser models share: their rows are the pre-order walk of a tree of items, the
// current item is an iterator into that walk and the list control's selection is a row number.
//
// User-interface thread only, as every browser model.
#pragma once

#include <cstdint>

#include "common/base/Browser.h"
#include "common/base/tree_msvc.h"

template <class Item> class CTreeBrowser : public CBrowser
{
public:
    void SetIndex(int row) override { mSelected = row; }
    int GetIndex() override { return mSelected; }

protected:
    using Tree = tree<Item>;

    explicit CTreeBrowser(int32_t selected) : mSelected(selected) { }

    // Whether the current item is a row (not past the end of the walk).
    bool CurrentIsItem() const
    {
        return mCurrent.node != nullptr && mCurrent.node != mItems.Head();
    }
    // Current item = the first row stepped forward `rows` rows, stopping at the end; a negative
    // row is past the end.
    void WalkTo(int rows)
    {
        mCurrent = rows < 0 ? mItems.End() : mItems.Begin();
        for (int i = 0; i < rows && CurrentIsItem(); ++i)
            mCurrent.Next();
    }

    Tree mItems;
    typename Tree::pre_order_iterator mCurrent{mItems.End()};
    int32_t mSelected;
};
