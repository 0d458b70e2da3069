// The notes a part played, block by block.
#include "support/NoteLog.h"

#include <algorithm>
#include <iterator>

#include "engine/Engine.h"

NoteLog::NoteLog()
{
    // -1 marks a key that is not held; otherwise the entry is the block its note began in.
    std::fill(std::begin(mFrom), std::end(mFrom), -1);
}

void NoteLog::Look(const CEngine& engine)
{
    const CEngineData& d = engine.Data;
    // The block's control update has counted it already.
    const int32_t block = d.BlockCounter - 1;
    bool held[128] = {};
    // Only part 0 voices in use that still hold their key count; the key is masked into 0..127 to
    // index held.
    for (int v = 0; v < kEngineVoices; ++v)
        if (d.VoicePart[v] == 0 && d.VoiceState[v] != kVoiceFree && d.Voices[v].KeyHeld == 1)
            held[d.Voices[v].Key & 0x7F] = true;
    for (int k = 0; k < 128; ++k) {
        // A key held in blocks 5, 6 and 7 and released by block 8 is logged as {key, 5, 8}.
        if (held[k] && mFrom[k] < 0) {
            mFrom[k] = block;
        } else if (!held[k] && mFrom[k] >= 0) {
            mNotes.push_back({k, mFrom[k], block});
            mFrom[k] = -1;
        }
    }
    mLast = block;
}

std::vector<Sounded> NoteLog::Notes()
{
    // Notes still held close one block after the last one seen; clearing mFrom keeps a second call
    // from adding them again.
    for (int k = 0; k < 128; ++k)
        if (mFrom[k] >= 0)
            mNotes.push_back({k, mFrom[k], mLast + 1});
    std::fill(std::begin(mFrom), std::end(mFrom), -1);
    std::sort(mNotes.begin(), mNotes.end(), [](const Sounded& a, const Sounded& b) {
        return a.first != b.first ? a.first < b.first : a.key < b.key;
    });
    return mNotes;
}
