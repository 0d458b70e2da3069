// The notes a part played, seen engine block by engine block: a note sounds while a voice of part 0
// holds its key down, from its note-on to its note-off or the reset of a program change, whatever
// the pedal does.
#pragma once

#include <cstdint>
#include <vector>

class CEngine;

// A note as it sounded: a voice of part 0 held its key over the engine blocks [first, end).
struct Sounded
{
    int key;
    int32_t first;
    int32_t end;
};

class NoteLog
{
public:
    NoteLog();
    // Once per rendered engine block, after its control update (the engine's test source).
    void Look(const CEngine& engine);
    // Every note, by its first block (and key); the notes still held end after the last block.
    std::vector<Sounded> Notes();

private:
    int32_t mFrom[128];
    int32_t mLast = 0;
    std::vector<Sounded> mNotes;
};
