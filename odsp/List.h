// Doubly linked list with a cursor on the last visited node.
#pragma once

#include "odsp/Component.h"
#include "odsp/RecordStorage.h"
#include "odsp/Storage.h"

#include <functional>
#include <new>

namespace ODSP {

// The cursor makes walks by index in order cost one step per element. The list owns its nodes
// and their values. Element values are default-constructed, then assigned.
template <class T> class List : public Component
{
public:
    struct Node
    {
        T value;
        Node* next = nullptr;
        Node* prev = nullptr;
        bool placed = false; // taken from a record storage: destroyed, never deleted
    };

    List() = default;
    List(const List& other) { *this = other; }
    ~List() override { Clear(); }

    List& operator=(const List& source)
    {
        if (this == &source)
            return *this;
        while (mCount > 0)
            Remove(GoTo(mCount - 1));
        List& src = const_cast<List&>(source); // reading moves the source's cursor
        for (TIndex i = 0; i < src.mCount; ++i)
            Append(src[i]);
        return *this;
    }

    // Returns the new element's index.
    TIndex Append(const T& value) { return Link(NewNode(value)); }

    // Appends a copy made in the storage: its node and what the element's copy holds (for
    // records, their data blocks and arrays) are taken from it, and freed with it, never by the
    // list. A node the storage has no room for is made as Append makes it.
    TIndex AppendIn(const T& value, RecordStorage& storage)
    {
        void* room = storage.Take(sizeof(Node));
        if (room == nullptr)
            return Append(value);
        Node* node = new (room) Node{T(value, storage)};
        node->placed = true;
        return Link(node);
    }

    // Moves the cursor to element i (clamped to the ends) and returns its node; null when empty.
    Node* GoTo(TIndex i)
    {
        if (mCount == 0)
            return nullptr;
        if (i <= 0) {
            mCursor = mFirst;
            mCursorIndex = 0;
            return mCursor;
        }
        if (i >= mCount - 1) {
            mCursor = mLast;
            mCursorIndex = mCount - 1;
            return mCursor;
        }
        if (!mCursor || mCursorIndex < 0) {
            mCursor = mFirst;
            mCursorIndex = 0;
        }
        const TIndex j = mCursorIndex;
        if (j < i) {
            if (i < (mCount + j) / 2) {
                while (mCursorIndex < i) {
                    mCursor = mCursor->next;
                    ++mCursorIndex;
                }
            } else {
                mCursor = mLast;
                mCursorIndex = mCount - 1;
                while (mCursorIndex > i) {
                    mCursor = mCursor->prev;
                    --mCursorIndex;
                }
            }
        } else if (j > i) {
            if (i > j / 2) {
                while (mCursorIndex > i) {
                    mCursor = mCursor->prev;
                    --mCursorIndex;
                }
            } else {
                mCursor = mFirst;
                mCursorIndex = 0;
                while (mCursorIndex < i) {
                    mCursor = mCursor->next;
                    ++mCursorIndex;
                }
            }
        }
        return mCursor;
    }

    T& operator[](TIndex i) { return GoTo(i)->value; }
    T& Get(TIndex i) { return GoTo(i)->value; }

    // Removes the cursor's node (callers GoTo it first).
    void Remove(Node* node)
    {
        if (!node)
            return;
        if (node == mFirst) {
            mCursor = node->next;
            mCursorIndex = 0;
        } else {
            mCursor = node->prev;
            mCursorIndex = mCursorIndex - 1;
        }
        if (node->prev)
            node->prev->next = node->next;
        else
            mFirst = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            mLast = node->prev;
        Free(node);
        --mCount;
        if (mCount == 0) {
            mCursor = nullptr;
            mCursorIndex = -1;
        }
    }

    // Removes element i.
    void RemoveAt(TIndex i) { Remove(GoTo(i)); }

    // Inserts before the first element whose key is strictly greater, so equal keys keep their
    // insertion order; appends when none is greater.
    template <class KeyOf = std::identity> void InsertSorted(const T& value, KeyOf key = {})
    {
        TIndex index = 0;
        for (Node* n = mFirst; n; n = n->next, ++index) {
            if (key(n->value) > key(value)) {
                Node* node = NewNode(value);
                node->next = n;
                node->prev = n->prev;
                if (n->prev)
                    n->prev->next = node;
                else
                    mFirst = node;
                n->prev = node;
                ++mCount;
                mCursor = node;
                mCursorIndex = index;
                return;
            }
        }
        Append(value);
    }

    TSize Size() const { return mCount; }
    Node* First() const { return mFirst; }
    Node* Last() const { return mLast; }
    TIndex CurrentIndex() const { return mCursorIndex; }

    // Records: one element per element, named by its class. Lists of plain structures store
    // nothing and keep their elements.
    void WriteTo(Storage& storage) const override
    {
        if constexpr (std::is_base_of_v<Component, T>) {
            List& self = const_cast<List&>(*this); // walking by index moves the cursor
            for (TIndex i = 0; i < mCount; ++i) {
                T& element = self[i];
                storage.Store(XMLComponentAdapter(element, ElementName(element)));
            }
        } else {
            static_cast<void>(storage);
        }
    }
    // Appends every stored element after the ones held.
    void ReadFrom(Storage& storage) override
    {
        if constexpr (std::is_base_of_v<Component, T>) {
            for (;;) {
                Append(T());
                T& element = GoTo(mCount - 1)->value;
                XMLComponentAdapter item(element, ElementName(element));
                if (!storage.Load(item)) {
                    Remove(GoTo(mCount - 1));
                    break;
                }
            }
        } else {
            static_cast<void>(storage);
        }
    }
    const char* GetClassName() const override { return nullptr; }

private:
    static const char* ElementName(const T& element)
    {
        const char* name = element.GetClassName();
        return name ? name : "Element";
    }
    // Appends a node made elsewhere and returns its index.
    TIndex Link(Node* node)
    {
        node->prev = mLast;
        if (mLast)
            mLast->next = node;
        else
            mFirst = node;
        mLast = node;
        mCursor = node;
        mCursorIndex = mCount;
        return mCount++;
    }

    static void Free(Node* node)
    {
        if (node->placed)
            node->~Node();
        else
            delete node;
    }

    static Node* NewNode(const T& value)
    {
        Node* node = new Node();
        node->value = value;
        return node;
    }

    void Clear()
    {
        Node* n = mFirst;
        while (n) {
            Node* next = n->next;
            Free(n);
            n = next;
        }
        mFirst = mLast = mCursor = nullptr;
        mCount = 0;
    }

    Node* mFirst = nullptr;
    Node* mLast = nullptr;
    Node* mCursor = nullptr;
    TIndex mCursorIndex = 0;
    TSize mCount = 0;
};

} // namespace ODSP
