// The process-wide store of the editor's pictures: the built-in artwork and 511 named user slots.
#pragma once

#include <cstdint>

#include "common/gfx/GLBitmap.h"

// A handle on the shared tables: any number of caches are made on the stack; the first one
// made in the process builds the tables (once, also when two editors open on two threads at
// the same time) and loads every built-in picture. The tables live until the library unloads;
// closing an editor leaves the user slots loaded.
//
// User slots 1..511 hold the pictures embedded in the layout file or imported in layout-edit
// mode; each has a bitmap, a name (up to 63 characters), a free flag (all free at start) and a
// used flag for the layout writer. Slot 0 is never used; every slot operation refuses ids
// outside 1..511.
//
// Threads: every editor of the process shares the slots, and a host may drive the editors of
// different instances from different user-interface threads. Every slot operation but
// GetUserBitmap takes one process-wide lock, and a layout load or save holds it throughout
// (SlotLock), so slot writers run one at a time. Only user-interface threads take it; nothing on
// the audio thread touches the slots. Drawing reads a slot's picture through GetUserBitmap
// without the lock: that stays safe because a write that would put into a slot the very name
// and picture it holds writes nothing, and every editor loads the same layout file, so a second
// load never disturbs the first editor's drawing. Not safe: a slot really changed (another
// layout file read, a picture imported or deleted in layout-edit mode) while an editor on
// another thread draws from it.
class CGLBitmapCache
{
public:
    // Holds the slots' lock while it lives, for a sequence of slot operations that must not
    // interleave with another thread's (a layout load or save). The same thread may take it
    // again. User-interface threads only: it may wait until another thread's load is done.
    class SlotLock
    {
    public:
        SlotLock();
        ~SlotLock();
        SlotLock(const SlotLock&) = delete;
        SlotLock& operator=(const SlotLock&) = delete;
    };

    static constexpr int32_t kSlotCount = 512; // slots 1..511 usable
    static constexpr int32_t kNameSize = 64;   // name buffer bytes, terminator included

    // Resource ids of the built-in pictures.
    static constexpr int32_t kKnobImageId = 1543; // 4096 x 32, 8 bits: 128 knob frames
    static constexpr int32_t kKnobMaskId = 1542;  // the frames' transparency (0 shows the image)
    static constexpr int32_t kArrowId = 1846;     // 10 x 10, 24 bits: submenu arrow (ink)
    static constexpr int32_t kCheckId = 1868;     // 10 x 10, 24 bits: check mark (ink)
    static constexpr int32_t kFontIds[4] = {672, 669, 1842, 1843};
    static constexpr int32_t kBlackKeyUpId = 1099;
    static constexpr int32_t kBlackKeyDownId = 1098;
    static constexpr int32_t kFirstExtraId = 1823; // 1823..1826, loaded and never read
    static constexpr int32_t kExtraCount = 4;
    // White keys by place in the octave (C, D, E, F, G, A, B) and state 0, 1, 2.
    static constexpr int32_t kWhiteKeyIds[7][3] = {
        {1077, 1085, 1092}, {1078, 1086, 1093}, {1079, 1087, 1094}, {1080, 1088, 1095},
        {1081, 1089, 1096}, {1083, 1084, 1091}, {1082, 1090, 1097}};

    // The first construction in the process builds the shared tables; later ones change nothing.
    CGLBitmapCache();
    virtual ~CGLBitmapCache() = default;

    // The image of font n, n limited to 0..3.
    CGLBitmap* GetFontBitmap(int32_t n);
    CGLBitmap* GetKnobImage();
    CGLBitmap* GetKnobMask();
    CGLBitmap* GetArrowBitmap();
    CGLBitmap* GetCheckBitmap();
    // The key picture of a note in a state (0 up, 1 down, 2 down beside a lower white key that
    // is down too). k = note mod 12 (signed remainder): C, D, E, F, G, A, B give their white-key
    // picture of that state (a state outside 0..2 shows state 0); every other k, negative
    // remainders included, gives the black key: 1099 in state 0, else 1098.
    CGLBitmap* GetKeyBitmap(int32_t note, int32_t state);
    // The resource id GetKeyBitmap answers the picture of.
    static int32_t GetKeyResourceId(int32_t note, int32_t state);
    // Any built-in picture by resource id; null for an id that is not built in.
    CGLBitmap* GetResourceBitmap(int32_t id);

    // The slot's bitmap when 1 <= id <= 511 and the slot is not free; null otherwise. Takes no
    // lock: the drawing code calls it for every picture it draws.
    CGLBitmap* GetUserBitmap(int32_t id);
    // The buffer first receives "<empty>"; when the slot is in use and named, its name is
    // copied and the result is true.
    bool GetUserBitmapName(int32_t id, char name[kNameSize]);
    // For a slot in use: releases its bitmap and marks it free (the name stays).
    void FreeUserBitmap(int32_t id);
    // Imports a .bmp file under a name: the lowest slot already holding that name (its old
    // picture is replaced, unless it is the same picture), else the lowest free slot. Answers
    // the slot id, 0 when no slot is free or the file does not open or is not a picture the
    // reader takes; on failure the chosen slot and its old picture stay as they were.
    int32_t LoadUserBitmap(const char* name, const char* path);
    // For the layout reader: slot id (1..511) takes the name (a copy cut at 63 characters) and
    // the picture, and is in use; a picture without pixels (one the reader refused or dropped)
    // leaves the slot free under that name. A slot that holds that name and that picture
    // already (or is free under that name, for a picture without pixels) is left as it is:
    // nothing in it is written. The picture is taken either way (empty afterwards). False, with
    // nothing changed, for other ids.
    bool StoreUserBitmap(int32_t id, const char* name, CGLBitmap& picture);
    // For 1 <= id <= 511, names the slot (a copy of the name, cut at 63 characters), marks it in
    // use, releases its bitmap and answers it to be filled; null for other ids. The caller fills
    // it under a SlotLock when other threads may use the slots.
    CGLBitmap* PrepareUserBitmap(int32_t id, const char* name);

    // The layout writer's mark of the slots it has written; false for ids outside 1..511.
    bool IsUserBitmapUsed(int32_t id) const;
    void SetUserBitmapUsed(int32_t id, bool used);
    // True for a slot that holds no picture (every id outside 1..511 counts as free).
    bool IsUserBitmapFree(int32_t id) const;
};
