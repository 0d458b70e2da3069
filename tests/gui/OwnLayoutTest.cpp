// Our own layout file as the build makes it: every settable value has exactly one control of a
// fitting kind, nothing overlaps, everything lies in the window, the dialogs the commands open
// exist, and the generator writes the same bytes every time.
#include "gui/GLBitmapCache.h"
#include "gui/GUIResource.h"
#include "support/TempDataFolder.h"
#include "tables/ParameterTable.h"

#include "LayoutBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Key = std::tuple<int32_t, int32_t, int32_t>;

const std::string kOwnLayoutPath = std::string(TESSARAN_DATA_BUILD_DIR) + "/TESSARAN.gui";

std::vector<GUILayoutRecord> ReadLayout(const std::string& path)
{
    std::vector<GUILayoutRecord> records;
    GUIResource reader;
    if (!reader.OpenForReading(path) || !reader.ReadHeader())
        return records;
    GUIResource::EBitmapResult result;
    {
        CGLBitmapCache cache;
        result = reader.ReadBitmaps(cache);
    }
    if (result != GUIResource::EBitmapResult::kComplete)
        return records;
    GUILayoutRecord r;
    while (reader.ReadRecord(r))
        records.push_back(r);
    return records;
}

bool TagIs(const GUILayoutRecord& r, const char* tag)
{
    return std::memcmp(r.tag, tag, 4) == 0;
}

// Frames, the background and the about box hold other controls; they are not controls.
bool IsContainer(const GUILayoutRecord& r)
{
    return TagIs(r, "BKGD") || TagIs(r, "DLOG") || TagIs(r, "ABOX");
}

constexpr uint32_t kOwnPages = 0x7; // part 0's pages 0, 1 and 2

class OwnLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildParameterTable();
        mRecords = ReadLayout(kOwnLayoutPath);
        ASSERT_FALSE(mRecords.empty()) << kOwnLayoutPath;
    }
    std::vector<GUILayoutRecord> mRecords;
};

// Records that set nothing: the second part's page, the pole-zero count whose record is the
// voice count's, read-only or inert system numbers and the recorder's status.
bool SetsNothing(const CIParameter& p)
{
    static const std::set<Key> kLeftOut = {{5, 140, 1}, {0, 218, 0}, {3, 32, 0}, {3, 34, 0},
                                           {3, 35, 0},  {3, 36, 0},  {3, 80, 0}, {9, 4, 0}};
    return kLeftOut.count({p.group, p.index, p.subIndex}) != 0;
}

// Every active record that sets something is bound by exactly one control on pages 0..2 or in
// a dialog, and no control binds keys the table lacks (except the unbound views).
TEST_F(OwnLayout, EverySettableRecordHasExactlyOneControl)
{
    std::map<Key, int> bound;
    for (const GUILayoutRecord& r : mRecords) {
        if (IsContainer(r))
            continue;
        if (!(r.pageMask & kOwnPages))
            continue;
        const Key key{r.group, r.index, r.subIndex};
        if (!FindParameter(r.group, r.index, r.subIndex)) {
            EXPECT_EQ(r.group, 8) << std::string(r.tag, 4) << " binds " << r.group << "/" << r.index
                                  << "/" << r.subIndex << ", which the table lacks";
            continue;
        }
        ++bound[key];
    }
    const int32_t count = ParameterTableCount.load();
    int checked = 0;
    for (int32_t i = 0; i < count; ++i) {
        const CIParameter& p = ParameterTable[i];
        const Key key{p.group, p.index, p.subIndex};
        if (!p.active) {
            EXPECT_EQ(bound.count(key), 0u) << "inactive " << p.group << "/" << p.index;
            continue;
        }
        if (SetsNothing(p))
            continue;
        ++checked;
        EXPECT_EQ(bound[key], 1) << "record " << i << ": " << p.group << "/" << p.index << "/"
                                 << p.subIndex << " " << (p.longName ? p.longName : "");
    }
    EXPECT_GT(checked, 190);
}

// Each control's kind fits how its descriptor presents the value.
TEST_F(OwnLayout, ControlKindsFitTheirDescriptors)
{
    const std::map<int32_t, std::set<std::string>> kinds = {
        {0, {"BRWS"}},
        {1, {"BTTN", "PBTN"}},
        {2, {"KNOB", "SLDR"}},
        {3, {"KNOB", "SLDR"}},
        {4, {"KNOB", "SLDR"}},
        {6, {"KNOB", "SPIN"}},
        {7, {"KNOB"}},
        {8, {"KNOB", "SPIN"}},
        {9, {"KNOB"}},
        {12, {"SLCT", "EDTS", "CATB"}},
        {13, {"KNOB", "SLDR", "MWHL", "SBPM", "LMTR"}},
        {14, {"EDIT", "SPIN"}},
        {15, {"EDIT", "TEXT", "INFO"}},
    };
    for (const GUILayoutRecord& r : mRecords) {
        const CIParameter* p = FindParameter(r.group, r.index, r.subIndex);
        if (IsContainer(r) || !p)
            continue;
        const std::string tag(r.tag, 4);
        const auto it = kinds.find(p->displayType);
        ASSERT_NE(it, kinds.end()) << tag << " display " << p->displayType;
        // The bank name (a text shown by a trigger field) is the one selection-typed record
        // without a menu.
        const bool bankField = r.group == 3 && r.index == 6 && tag == "TEXT";
        EXPECT_TRUE(it->second.count(tag) || bankField)
            << tag << " on " << r.group << "/" << r.index << "/" << r.subIndex << " display "
            << p->displayType;
    }
}

// No two controls shown together overlap; every control lies in the window and every dialog
// control inside its frame.
TEST_F(OwnLayout, ControlsDoNotOverlapAndStayInside)
{
    std::map<int32_t, GUILayoutRecord> frames;
    for (const GUILayoutRecord& r : mRecords)
        if (TagIs(r, "DLOG"))
            frames[r.dialogId] = r;
    std::vector<const GUILayoutRecord*> controls;
    for (const GUILayoutRecord& r : mRecords) {
        const std::string tag(r.tag, 4);
        EXPECT_GE(r.x, 0) << tag;
        EXPECT_GE(r.y, 0) << tag;
        EXPECT_LE(r.x + r.width, 960) << tag << " at " << r.x << "," << r.y;
        EXPECT_LE(r.y + r.height, 650) << tag << " at " << r.x << "," << r.y;
        if (IsContainer(r))
            continue;
        controls.push_back(&r);
        if (r.dialogId != 0) {
            ASSERT_TRUE(frames.count(r.dialogId)) << "dialog " << r.dialogId << " has no frame";
            // Below the title strip; the properties dialog keeps its fields' own arrangement
            // and has no strip.
            const GUILayoutRecord& f = frames[r.dialogId];
            const int32_t top = f.y + (r.dialogId == 1 ? 0 : 22);
            EXPECT_TRUE(r.x >= f.x && r.y >= top && r.x + r.width <= f.x + f.width &&
                        r.y + r.height <= f.y + f.height)
                << tag << " outside dialog " << r.dialogId;
        }
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const GUILayoutRecord& a = *controls[i];
            const GUILayoutRecord& b = *controls[j];
            if (a.dialogId != b.dialogId || !(a.pageMask & b.pageMask))
                continue;
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x ||
                               a.y + a.height <= b.y || b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << std::string(a.tag, 4) << " " << a.group << "/" << a.index
                               << " at " << a.x << "," << a.y << " overlaps "
                               << std::string(b.tag, 4) << " " << b.group << "/" << b.index
                               << " at " << b.x << "," << b.y;
        }
}

// The effect editors that commands 111-113 and 180 open, the modulation dialog, the recorder
// and the properties dialog have frames with pictures; the background has a picture per page;
// the about box has its product picture; playing controls and tabs show on every page.
TEST_F(OwnLayout, DialogsPagesAndCommonControlsExist)
{
    std::set<int32_t> frames;
    int backgrounds = 0, aboutBoxes = 0;
    for (const GUILayoutRecord& r : mRecords) {
        if (TagIs(r, "DLOG")) {
            frames.insert(r.dialogId);
            EXPECT_NE(r.imageIds[0], 0) << "dialog " << r.dialogId;
        }
        if (TagIs(r, "BKGD")) {
            ++backgrounds;
            EXPECT_EQ(r.layer, 0);
            for (int page = 0; page < 3; ++page)
                EXPECT_NE(r.imageIds[page], 0) << "page " << page;
        }
        if (TagIs(r, "ABOX")) {
            ++aboutBoxes;
            EXPECT_NE(r.imageIds[0], 0);
            EXPECT_EQ(r.dialogId, 500);
        }
    }
    EXPECT_EQ(backgrounds, 1);
    EXPECT_EQ(aboutBoxes, 1);
    for (int32_t id : {6, 7, 8, 11, 10, 100, 1})
        EXPECT_TRUE(frames.count(id)) << "dialog " << id;

    const std::vector<Key> everywhere = {{5, 140, 10}, {5, 140, 11}, {5, 140, 12}, {3, 5, 0},
                                         {10, 1, 0},   {3, 166, 0},  {0, 30, 0},   {0, 31, 0},
                                         {3, 32, 0},   {3, 36, 0},   {7, 13, 0}};
    for (const Key& key : everywhere) {
        bool found = false;
        for (const GUILayoutRecord& r : mRecords)
            if (Key{r.group, r.index, r.subIndex} == key && r.dialogId == 0 &&
                (r.pageMask & kOwnPages) == kOwnPages)
                found = true;
        EXPECT_TRUE(found) << std::get<0>(key) << "/" << std::get<1>(key);
    }
    bool keyboard = false;
    for (const GUILayoutRecord& r : mRecords)
        keyboard |= TagIs(r, "KEYB") && (r.pageMask & kOwnPages) == kOwnPages;
    EXPECT_TRUE(keyboard);
}

// The generator is reproducible: a second run writes the same bytes as the build did.
TEST(OwnLayoutGenerator, WritesTheSameBytesAgain)
{
    TempDataFolder folder;
    const std::string tool = std::string(TESSARAN_BUILD_DIR) + "/tool_make_layout";
    const std::string command = "'" + tool + "' '" + folder.Root() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto again = layoutbytes::ReadBytes(folder.Root() + "/TESSARAN.gui");
    const auto built = layoutbytes::ReadBytes(kOwnLayoutPath);
    ASSERT_FALSE(built.empty());
    EXPECT_TRUE(again == built);
}

} // namespace
