// The process-wide parameter table: one build per process, its lookup and its content's shape.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/UIMenuResource.h"
#include "tables/ParameterTable.h"

// Proves two instances opened at the same time on two threads build the table once: 207
// records, none appended twice. (CTest runs each test in its own process, so this is the
// process's first build.)
TEST(ParameterTable, TwoThreadsBuildItOnce)
{
    // Each of the eight threads writes its own slot, and the -1 start value makes a slot that was
    // never written fail the 207 check.
    std::vector<int32_t> seen(8, -1);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t] {
            // All threads race into the build and then read the count at once, so a count above
            // 207 would mean records were appended twice. A count below 207 would mean a thread
            // returned before another thread's build had finished.
            BuildParameterTable();
            seen[t] = ParameterTableCount.load();
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int32_t count : seen)
        EXPECT_EQ(count, 207);
    // Both the built flag and the count are atomics, so the main thread reads them with load after
    // the joins.
    EXPECT_TRUE(ParameterTableBuilt.load());
    EXPECT_EQ(ParameterTableCount.load(), 207);
}

// Proves a second build in the same process changes nothing.
TEST(ParameterTable, SecondBuildChangesNothing)
{
    BuildParameterTable();
    ASSERT_EQ(ParameterTableCount.load(), 207);
    // The record's address is kept across the second build, so the later comparison proves the
    // record stays in slot 59 and is not appended again at a new slot.
    const CIParameter* bend = FindParameter(0, 41, 0);
    BuildParameterTable();
    EXPECT_EQ(ParameterTableCount.load(), 207);
    EXPECT_EQ(FindParameter(0, 41, 0), bend);
    // The unused capacity stays default-constructed.
    for (int32_t i = 207; i < kParameterTableCapacity; ++i) {
        // A build that appended past 207 would overwrite these slots, so group 0, index 0 and
        // maximum 1.0 here show nothing was written beyond the last record.
        EXPECT_EQ(ParameterTable[i].group, 0) << i;
        EXPECT_EQ(ParameterTable[i].index, 0) << i;
        EXPECT_EQ(ParameterTable[i].maximum, 1.0f) << i;
    }
}

// Proves lookups by (group, index, sub-index) find the right records and nothing else.
TEST(ParameterTable, FindParameterCases)
{
    BuildParameterTable();

    // Key (0, 41, 0) is the pitchbend range at slot 59. Its step 0.015625 is 1/64, which a float
    // holds exactly, so EXPECT_EQ can compare it with no tolerance.
    const CIParameter* bend = FindParameter(0, 41, 0);
    ASSERT_NE(bend, nullptr);
    EXPECT_EQ(bend, &ParameterTable[59]);
    EXPECT_EQ(bend->displayType, kDisplaySelection);
    EXPECT_EQ(bend->maximum, 48.0f);
    EXPECT_EQ(bend->step, 0.015625f);
    EXPECT_EQ(bend->menuId, 274);
    EXPECT_STREQ(bend->description, "Pitchbend range");

    // Records in this group share an index and differ by sub-index, so sub-index 7 alone picks
    // slot 152 out of the group's records with index 1.
    const CIParameter* type = FindParameter(4, 1, 7);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type, &ParameterTable[152]);
    EXPECT_STREQ(type->description, "0=Part 1=Mix 2=Glob 3=Sys 4=Dlg");
    EXPECT_EQ(type->kind, 1);

    // The MIDI input record has active 0 and is still returned, so the lookup does not filter on
    // the active field.
    const CIParameter* midiIn = FindParameter(3, 1, 0);
    ASSERT_NE(midiIn, nullptr);
    EXPECT_STREQ(midiIn->name, "MIDI input");
    EXPECT_EQ(midiIn->active, 0);
    EXPECT_EQ(midiIn->menuId, 10020);

    // Part indexes 30 and 31 are the only part records without the MIDI-assignable flag.
    // ContentKeepsItsShape checks this for the whole part group.
    for (int32_t index : {30, 31}) {
        const CIParameter* p = FindParameter(0, index, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->flags & kParamFlagMidiAssignable, 0) << index;
    }

    struct Case
    {
        int32_t group, index, subIndex;
        int entry; // -1: not in the table
    };
    // Lookup matches all three key fields. (5, 140) exists with sub-indexes 0 and 12 but not 2,
    // and (0, 41) exists only with sub-index 0. Groups 8 and 99, part index 263, browser index 3
    // and the all-negative key are absent.
    const Case cases[] = {
        {0, 41, 1, -1},   {0, 41, 0, 59},   {5, 140, 0, 0},   {5, 140, 12, 4},  {5, 140, 2, -1},
        {3, 172, 0, 5},   {0, 57, 0, 12},   {0, 102, 0, 140}, {2, 2, 0, 141},   {1, 4, 0, 144},
        {4, 0, 1, 145},   {4, 1, 114, 176}, {3, 123, 0, 177}, {3, 180, 0, 194}, {9, 0, 0, 195},
        {7, 13, 0, 200},  {3, 80, 0, 204},  {10, 1, 0, 205},  {10, 2, 0, 206},  {10, 3, 0, -1},
        {0, 218, 0, 46},  {0, 104, 0, 56},  {0, 263, 0, -1},  {99, 0, 0, -1},   {8, 0, 0, -1},
        {-1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        // Comparing with the address of the slot proves the lookup hands back a pointer into the
        // table itself, not a pointer to some other record.
        const CIParameter* p = FindParameter(c.group, c.index, c.subIndex);
        if (c.entry < 0)
            EXPECT_EQ(p, nullptr) << c.group << "," << c.index << "," << c.subIndex;
        else
            EXPECT_EQ(p, &ParameterTable[c.entry])
                << c.group << "," << c.index << "," << c.subIndex;
    }
}

// Proves the content's shape over all 207 records: group sizes and order, unique keys, the
// conventions each group follows, 36 marks, 4 inactive records, and that every menu a record
// names exists in the menu content.
TEST(ParameterTable, ContentKeepsItsShape)
{
    BuildParameterTable();
    ASSERT_EQ(ParameterTableCount.load(), 207);

    // Entry ranges by group, in build order.
    struct Run
    {
        int first, last;
        int32_t group;
    };
    const Run runs[] = {
        {0, 4, kParamGroupPage},          {5, 11, kParamGroupSystem},
        {12, 140, kParamGroupPart},       {141, 143, kParamGroupGlobal},
        {144, 144, kParamGroupMix},       {145, 176, kParamGroupDialog},
        {177, 194, kParamGroupSystem},    {195, 199, kParamGroupRecorder},
        {200, 200, kParamGroupValueType}, {201, 204, kParamGroupSystem},
        {205, 206, kParamGroupBrowser},
    };
    // Each run must begin where the one before ended, so the runs tile the table with no gap or
    // overlap. For example, page ends at 4 and system must begin at 5, and the last run must end
    // at 206.
    int covered = 0;
    for (const Run& run : runs) {
        ASSERT_EQ(run.first, covered);
        for (int i = run.first; i <= run.last; ++i)
            EXPECT_EQ(ParameterTable[i].group, run.group) << "entry " << i;
        covered = run.last + 1;
    }
    EXPECT_EQ(covered, 207);

    std::map<int32_t, int> perGroup;
    std::set<std::tuple<int32_t, int32_t, int32_t>> keys;
    int marks = 0;
    std::vector<int> inactive;
    // A separate menu table is built so that each record's nonzero menuId can be checked against
    // the real menu content through FindFirstEntry.
    auto menus = std::make_unique<CUIMenuResource>();
    menus->BuildMenus();
    for (int i = 0; i < 207; ++i) {
        const CIParameter& p = ParameterTable[i];
        SCOPED_TRACE(i);
        ++perGroup[p.group];
        // emplace reports false in second when the (group, index, subIndex) triple was already
        // inserted, which flags a duplicate key.
        EXPECT_TRUE(keys.emplace(p.group, p.index, p.subIndex).second) << "duplicate key";
        marks += p.mark;
        if (!p.active)
            inactive.push_back(i);
        ASSERT_NE(p.name, nullptr);
        // The built table keeps scale equal to maximum in every record, which SampleRecords also
        // relies on when it checks scale against the expected maximum.
        EXPECT_EQ(p.scale, p.maximum);
        EXPECT_EQ(p.secondMenuId, 0);
        EXPECT_EQ(p.reserved, 0);
        // Kind is 1 exactly for the dialog and page groups and 0 for every other group.
        EXPECT_EQ(p.kind, (p.group == kParamGroupDialog || p.group == kParamGroupPage) ? 1 : 0);
        EXPECT_TRUE(p.mark == 0 || p.mark == 1);
        if (p.kind == 0) {
            // Only kind 0 records must keep their default in [0, 1]. Kind 1 records such as slot
            // 152, with maximum 1000 and step 10, are left out of this check.
            EXPECT_TRUE(p.defaultValue >= 0.0f && p.defaultValue <= 1.0f);
        }
        // A minimum of 0.5 occurs, for example, in the Spread record at slot 109, whose knob ends
        // up with 127 steps.
        EXPECT_TRUE(p.minimum == 0.0f || p.minimum == 0.5f);
        if (p.menuId != 0) {
            EXPECT_GE(menus->FindFirstEntry(p.menuId), 1) << "menu " << p.menuId;
        }
        if (p.group == kParamGroupPart) {
            EXPECT_EQ(p.subIndex, 0);
            EXPECT_LT(p.index, 264);
            const bool wheelOrBend = p.index == 30 || p.index == 31;
            EXPECT_EQ(p.flags, wheelOrBend ? 0 : kParamFlagMidiAssignable);
        }
        if (p.group == kParamGroupSystem) {
            EXPECT_EQ(p.longName, nullptr);
            EXPECT_EQ(p.flags & ~kParamFlagOneShot, 0);
        }
        if (p.group == kParamGroupDialog) {
            EXPECT_EQ(p.flags, 0);
            EXPECT_EQ(p.longName, nullptr);
            // In the dialog group, index is 0 only for slots 145 and 146 whose sub-index is at
            // most 2. For example, slot 145 (4, 0, 1) has index 0, while slot 152 with sub-index 7
            // has index 1.
            EXPECT_EQ(p.index, p.subIndex <= 2 && i < 147 ? 0 : 1);
        }
        // No record in the table uses the momentary or swap-images flags.
        EXPECT_EQ(p.flags & (kParamFlagMomentary | kParamFlagSwapImages), 0);
    }
    EXPECT_EQ(perGroup[kParamGroupPart], 129);
    EXPECT_EQ(perGroup[kParamGroupSystem], 29);
    EXPECT_EQ(perGroup[kParamGroupDialog], 32);
    EXPECT_EQ(perGroup[kParamGroupPage], 5);
    EXPECT_EQ(perGroup[kParamGroupGlobal], 3);
    EXPECT_EQ(perGroup[kParamGroupMix], 1);
    EXPECT_EQ(perGroup[kParamGroupRecorder], 5);
    EXPECT_EQ(perGroup[kParamGroupValueType], 1);
    EXPECT_EQ(perGroup[kParamGroupBrowser], 2);
    // Nine distinct groups, so a record carrying any stray group value would raise the map's size.
    EXPECT_EQ(perGroup.size(), 9u);
    EXPECT_EQ(marks, 36);
    EXPECT_EQ(inactive, (std::vector<int>{178, 179, 180, 181}));

    // One-shot command buttons.
    std::vector<int> oneShot;
    // Slot 185's flags are 0x40 in SampleRecords, and it is the first of the eight one-shot
    // records. All eight lie in the system run 177 to 194.
    for (int i = 0; i < 207; ++i)
        if (ParameterTable[i].flags & kParamFlagOneShot)
            oneShot.push_back(i);
    EXPECT_EQ(oneShot, (std::vector<int>{185, 186, 187, 188, 191, 192, 193, 194}));
}

// Proves a few records field by field, one from each table form, including texts.
TEST(ParameterTable, SampleRecords)
{
    BuildParameterTable();
    struct Case
    {
        int entry;
        int32_t kind, group, index, subIndex, display, flags;
        float minimum, maximum, defaultValue, step;
        int32_t menuId;
        const char* name;
        const char* longName;
        const char* description;
        uint8_t mark, active;
    };
    // Each row lists entry, kind, group, index, sub-index, display, flags, minimum, maximum,
    // default, step, menuId, name, longName, description, mark and active. The rows cover page,
    // part, global, dialog, system, value-type and browser records.
    const Case cases[] = {
        {0, 1, 5, 140, 0, 1, 0x0, 0, 1, 0, 0.1f, 0, "", nullptr, nullptr, 0, 1},
        {12, 0, 0, 57, 0, 13, 0x20, 0, 128, 0.5f, 0.1f, 0, "Position", "Position", nullptr, 1, 1},
        {46, 0, 0, 218, 0, 12, 0x20, 0, 128, 0, 0.1f, 272, "#Voices", "#Voices",
         "Max. number of voices", 0, 1},
        {47, 0, 0, 6, 0, 13, 0x20, 0, 80, 0.5f, 0.1f, 0, "Level", "Level", nullptr, 1, 1},
        {65, 0, 0, 43, 0, 8, 0x20, 0, 96, 0.5f, 0.1251f, 0, "Semi", "Frq coarse",
         "Master frequency coarse", 1, 1},
        {109, 0, 0, 68, 0, 13, 0x20, 0.5f, 128, 0, 0.1f, 0, "Spread", "MFxSpread", nullptr, 0, 1},
        {114, 0, 0, 88, 0, 1, 0x20, 0, 1, 0.5f, 0.1f, 0, "", nullptr, "On/Off", 0, 1},
        {130, 0, 0, 91, 0, 12, 0x20, 0, 128, 0.725f, 0.1f, 0, "Preset", "", nullptr, 0, 1},
        {143, 0, 2, 3, 0, 7, 0x20, 0, 128, 0.5f, 0.1f, 0, "Master Pan", "", nullptr, 1, 1},
        {152, 1, 4, 1, 7, 14, 0x0, 0, 1000, 0, 10, 0, "Typ", nullptr,
         "0=Part 1=Mix 2=Glob 3=Sys 4=Dlg", 0, 1},
        {162, 1, 4, 1, 100, 15, 0x0, 0, 0, 0, 0, 0, "Image 1", nullptr, "Image ID for image 1", 0,
         1},
        {177, 0, 3, 123, 0, 1, 0x0, 0, 1, 0, 0.1f, 280, "", nullptr, "main menu", 0, 1},
        {181, 0, 3, 4, 0, 12, 0x0, 0, 128, 0, 0.1f, 10010, "Audio output", nullptr,
         "select audio driver for output", 0, 0},
        {185, 0, 3, 128, 0, 1, 0x40, 0, 1, 0, 0.1f, 0, "", nullptr, "randomize preset", 0, 1},
        {200, 0, 7, 13, 0, 13, 0x20, 0, 128, 0.5f, 0.1f, 0, "Tempo", nullptr, "Tempo [bpm]", 0, 1},
        {206, 0, 10, 2, 0, 0, 0x0, 0, 1, 0, 0.1f, 0, "", "", nullptr, 0, 1},
    };
    // Null is rendered as (null) and other texts in quotes, so a null pointer and an empty string
    // compare unequal and show apart in the failure message.
    auto text = [](const char* s) {
        return s == nullptr ? std::string("(null)") : "\"" + std::string(s) + "\"";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const CIParameter& p = ParameterTable[c.entry];
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.group, c.group);
        EXPECT_EQ(p.index, c.index);
        EXPECT_EQ(p.subIndex, c.subIndex);
        EXPECT_EQ(p.displayType, c.display);
        EXPECT_EQ(p.flags, c.flags);
        EXPECT_EQ(p.minimum, c.minimum);
        EXPECT_EQ(p.maximum, c.maximum);
        // Scale has no column of its own and is checked against the row's maximum, because the
        // table keeps the two equal.
        EXPECT_EQ(p.scale, c.maximum);
        EXPECT_EQ(p.defaultValue, c.defaultValue);
        EXPECT_EQ(p.step, c.step);
        EXPECT_EQ(p.menuId, c.menuId);
        EXPECT_EQ(text(p.name), text(c.name));
        EXPECT_EQ(text(p.longName), text(c.longName));
        EXPECT_EQ(text(p.description), text(c.description));
        EXPECT_EQ(p.mark, c.mark);
        EXPECT_EQ(p.active, c.active);
    }

    // A knob bound to a record with minimum 0.5 and maximum 128 has 127 steps.
    const CIParameter* spread = FindParameter(0, 68, 0);
    ASSERT_NE(spread, nullptr);
    // 128 - 0.5 is 127.5, and the cast to int truncates it to 127.
    EXPECT_EQ(static_cast<int>(spread->maximum - spread->minimum), 127);
}

// Proves the descriptor's constructors, reset, copy and name.
TEST(IParameter, ConstructResetCopyAndName)
{
    // A default descriptor has maximum and scale 1, step 0.1, default 0, empty name and long name,
    // no description, and is active.
    const CIParameter plain;
    EXPECT_EQ(plain.kind, 0);
    EXPECT_EQ(plain.scale, 1.0f);
    EXPECT_EQ(plain.maximum, 1.0f);
    EXPECT_EQ(plain.defaultValue, 0.0f);
    EXPECT_EQ(plain.step, 0.1f);
    EXPECT_STREQ(plain.name, "");
    EXPECT_STREQ(plain.longName, "");
    EXPECT_EQ(plain.description, nullptr);
    EXPECT_EQ(plain.active, 1);

    // The four-argument form sets kind, group, index and sub-index and leaves every other field at
    // its default.
    const CIParameter keyed(1, 5, 140, 11);
    EXPECT_EQ(keyed.kind, 1);
    EXPECT_EQ(keyed.group, 5);
    EXPECT_EQ(keyed.index, 140);
    EXPECT_EQ(keyed.subIndex, 11);
    EXPECT_EQ(keyed.displayType, 0);
    EXPECT_EQ(keyed.maximum, 1.0f);
    EXPECT_EQ(keyed.active, 1);

    static const char kName[] = "Cutoff";
    static const char kLong[] = "Filter cutoff";
    static const char kTip[] = "Cutoff frequency";
    const CIParameter active(0, 0, 2, 0, 13, 0x20, 128, 0, 128, 0.5f, 0.1f, 0, 7, 0, kName, kLong,
                             kTip, 1);
    EXPECT_EQ(active.active, 1);
    EXPECT_EQ(active.secondMenuId, 7);
    // This 19-argument form adds a final active value of 0. The 18-argument form above leaves
    // active at 1.
    const CIParameter full(0, 3, 1, 0, 12, 0, 128, 0, 128, 0, 0.1f, 10020, 0, 0, kName, nullptr,
                           kTip, 0, 0);
    EXPECT_EQ(full.active, 0);
    EXPECT_EQ(full.longName, nullptr);

    CIParameter copy;
    // Assignment copies the text pointers, so the copy's texts compare equal to the originals by
    // address.
    copy = active;
    EXPECT_EQ(copy.name, kName); // texts are shared, not copied
    EXPECT_EQ(copy.longName, kLong);
    EXPECT_EQ(copy.description, kTip);
    EXPECT_EQ(copy.flags, 0x20);
    EXPECT_EQ(copy.mark, 1);
    EXPECT_EQ(copy.secondMenuId, 7);
    // Both arguments return the same name pointer for this record.
    EXPECT_EQ(copy.GetName(3), copy.GetName(0));
    EXPECT_EQ(copy.GetName(0), kName);

    // Reset clears most fields but keeps scale and longName, sets the default to 0.5 rather than
    // the constructor's 0, and sets name to null.
    copy.Reset();
    EXPECT_EQ(copy.group, 0);
    EXPECT_EQ(copy.index, 0);
    EXPECT_EQ(copy.displayType, 0);
    EXPECT_EQ(copy.flags, 0);
    EXPECT_EQ(copy.maximum, 1.0f);
    EXPECT_EQ(copy.defaultValue, 0.5f);
    EXPECT_EQ(copy.menuId, 0);
    EXPECT_EQ(copy.secondMenuId, 0);
    EXPECT_EQ(copy.description, nullptr);
    EXPECT_EQ(copy.mark, 0);
    EXPECT_EQ(copy.active, 1);
    EXPECT_EQ(copy.scale, 128.0f);   // kept
    EXPECT_EQ(copy.longName, kLong); // kept
    EXPECT_EQ(copy.kind, 0);
    EXPECT_EQ(copy.name, nullptr);
    EXPECT_STREQ(copy.GetName(0), ""); // a reset descriptor draws no name
}
