// Undo snapshots "Undo\<name><nn>" of a data set: the ring's indices, writing and file removal.
//
// User-interface thread only. Owned by the data set; a name that would leave the data folder
// writes and removes nothing.
#pragma once

#include <cstdint>
#include <string>

class CResynator;

class CResynatorUndo
{
public:
    explicit CResynatorUndo(CResynator& set);
    CResynatorUndo(const CResynatorUndo&) = delete;
    CResynatorUndo& operator=(const CResynatorUndo&) = delete;

    void ResetUndo();
    // Writes the data set's current body to the next snapshot and advances the ring. False when
    // the snapshot was not written (an older snapshot of that name stays whole); *failure (when
    // given) then says why.
    bool SaveUndo(std::string* failure = nullptr);
    // Removes every snapshot of the data set's name.
    void DeleteUndoFiles();
    std::int32_t GetUndoOldest() const { return mUndoOldest; }
    std::int32_t GetUndoNext() const { return mUndoNext; }

private:
    CResynator& mSet;
    // Ring indices, 0..99.
    std::int32_t mUndoOldest = 0;
    std::int32_t mUndoNext = 0;
};
