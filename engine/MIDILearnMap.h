// The process-wide MIDI-learn map: which parameter (group, index) each controller 0..127 drives.
//
// One map per process, shared by every plug-in instance, starting with the built-in map. Each
// entry is one atomic word holding the signed 16-bit group (-1 = not mapped) and index, so a
// reader on the audio thread always sees a whole entry, old or new, while the user-interface
// thread learns, forgets or assigns. No operation allocates, locks or waits.
//
// The stored form ("OBMIDI.obm") is 512 bytes without header: 128 groups, then 128 indexes,
// each a little-endian int16, controller 0 first. The MIDI handler reads and writes the file;
// this class only converts to and from those bytes.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/ParamNames.h"

class CMIDILearnMap
{
public:
    static constexpr int kControllers = 128;
    static constexpr size_t kFileSize = 512;
    // Part parameters a group-0 entry may address; other indexes count as unmapped.
    static constexpr int kPartParameters = kParamCount;

    // The process-wide map.
    static CMIDILearnMap& Instance();

    CMIDILearnMap();
    CMIDILearnMap(const CMIDILearnMap&) = delete;
    CMIDILearnMap& operator=(const CMIDILearnMap&) = delete;

    // Puts the built-in map back (a fresh process's contents).
    void RestoreBuiltIn();

    // The raw entry of controller 0..127, widened from 16 bits; (-1, 0) outside that range.
    void GetEntry(int controller, int& group, int& index) const;
    // The parameter controller c drives. False when it drives none: the group is negative, the
    // controller is outside 0..127, or a group-0 entry names an index outside the part parameters
    // (a corrupt or foreign map file must never address a slot that does not exist).
    bool Lookup(int controller, int& group, int& index) const;
    // entry[c] = (group, index), each kept as 16 bits; nothing for a controller outside 0..127.
    void Assign(int controller, int group, int index);
    // Every controller whose entry equals (group, index) gets (-1, -1).
    void Forget(int group, int index);
    // The lowest controller whose entry equals (group, index); -1 when none.
    int Find(int group, int index) const;
    // Controller 0..127: forgets (group, index), then maps the controller to it; -1: only
    // forgets; true for both. Any other controller: false, nothing changes.
    bool AssignController(int group, int index, int controller);

    // The stored form of the map.
    std::array<uint8_t, kFileSize> ToBytes() const;
    // Overwrites the map with the first count bytes of the stored form (count is clipped to 512);
    // bytes the data does not reach keep their values, so a short file fills as far as it goes.
    void FromBytes(const uint8_t* bytes, size_t count);

private:
    static uint32_t Pack(int group, int index);
    static int GroupOf(uint32_t entry);
    static int IndexOf(uint32_t entry);
    bool Matches(uint32_t entry, int group, int index) const;

    std::atomic<uint32_t> mEntries[kControllers];
};
