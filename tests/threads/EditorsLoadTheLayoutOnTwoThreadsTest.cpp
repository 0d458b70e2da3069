// Two instances' editors opened on our real layout file, each on a thread of its own, over and
// over at the same time: both load the layout's pictures into the process's one picture store
// while the other draws from it, and neither crashes, races (this program also runs under
// ThreadSanitizer and AddressSanitizer) nor shows anything but the layout's pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <latch>
#include <string>
#include <thread>

#include "common/gfx/GLBitmap.h"
#include "common/sys/OSFile.h"
#include "gui/GLBitmapCache.h"
#include "gui/GUIHead.h"
#include "gui/GUIResource.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/TempDataFolder.h"
#include "support/TestSynth.h"
#include "support/WindowThreadHost.h"
#include "tools/OwnLayoutFile.h"

namespace {

// Each picture record of the layout file compared with what the picture store holds in its slot:
// the same name, size and bytes. Answers the records compared; a mismatch fails the test.
int CompareStoreWithLayoutFile(const std::string& path)
{
    GUIResource file;
    if (!file.OpenForReading(path) || !file.ReadHeader()) {
        ADD_FAILURE() << "cannot read " << path;
        return 0;
    }
    CGLBitmapCache cache;
    int compared = 0;
    for (;;) {
        char tag[4];
        uint8_t id[2];
        char name[GUIResource::kSlotNameSize];
        OSFile& in = file.GetFile();
        if (in.Read(tag, 4, 1) != 4 || std::memcmp(tag, "IEND", 4) == 0)
            break;
        CGLBitmap expected;
        if (in.Read(id, 2, 1) != 2 || in.Read(name, sizeof name, 1) != sizeof name ||
            !expected.ReadBMP(in)) {
            ADD_FAILURE() << "a picture record of " << path << " does not read";
            break;
        }
        const int32_t slot = id[0] | id[1] << 8;
        SCOPED_TRACE(name);
        char held[CGLBitmapCache::kNameSize];
        EXPECT_TRUE(cache.GetUserBitmapName(slot, held));
        EXPECT_STREQ(held, name);
        const CGLBitmap* picture = cache.GetUserBitmap(slot);
        if (picture == nullptr || !picture->IsLoaded()) {
            ADD_FAILURE() << "slot " << slot << " holds no picture";
            continue;
        }
        EXPECT_EQ(picture->GetInfoHeader().width, expected.GetInfoHeader().width);
        EXPECT_EQ(picture->GetInfoHeader().height, expected.GetInfoHeader().height);
        EXPECT_EQ(picture->GetBitCount(), expected.GetBitCount());
        EXPECT_EQ(picture->GetImageSize(), expected.GetImageSize());
        if (picture->GetImageSize() == expected.GetImageSize()) {
            EXPECT_EQ(
                std::memcmp(picture->GetPixels(), expected.GetPixels(), expected.GetImageSize()),
                0);
        }
        ++compared;
    }
    return compared;
}

// What one thread saw.
struct LayoutRounds
{
    int opened = 0;
    int loaded = 0; // rounds whose editor held the whole layout
    int pageShown = 0;
};

constexpr int kLayoutRounds = 12;
constexpr int kDrawingTicks = 3;

// Rounds of: open the editor (it loads the layout file), draw every page in full at idle ticks,
// close it.
void OpenAndDrawRounds(std::latch& start, size_t expectedObjects, LayoutRounds& seen)
{
    TestSynth rig;
    if (!OpenForWindowThread(rig))
        return;
    start.arrive_and_wait();
    for (int round = 0; round < kLayoutRounds; ++round) {
        if (rig.Dispatch(effEditOpen) != 1)
            continue;
        ++seen.opened;
        CVSTEditor* editor = rig.Synth().GetEditorHost();
        GUIHead* head = editor->GetViewManager();
        if (head != nullptr && head->GetObjects().size() >= expectedObjects)
            ++seen.loaded;
        for (int tick = 0; tick < kDrawingTicks; ++tick) {
            if (head != nullptr)
                head->SetPage(tick);
            editor->refresh();
            rig.Dispatch(effEditIdle);
            if (head != nullptr && head->GetPage() == tick)
                ++seen.pageShown;
        }
        rig.Dispatch(effEditClose);
    }
    rig.Suspend();
    rig.Close();
}

TEST(EditorsLoadTheLayoutOnTwoThreads, BothLoadAndDrawItsPicturesWithoutARace)
{
    TempDataFolder folder;
    ownlayout::Summary layout;
    std::string error;
    ASSERT_TRUE(ownlayout::Write(folder.DataFolder() + GUIResource::kFileName, layout, error))
        << error;
    ASSERT_GT(layout.pictures, 0u);

    std::latch start(2);
    LayoutRounds seen[2];
    std::thread threads[2];
    // Objects left out outside layout-edit mode (the device selectors) are few.
    const size_t expectedObjects = layout.objects / 2;
    for (size_t t = 0; t < 2; ++t)
        threads[t] = std::thread([&, t] { OpenAndDrawRounds(start, expectedObjects, seen[t]); });
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(seen[t].opened, kLayoutRounds);
        EXPECT_EQ(seen[t].loaded, kLayoutRounds);
        EXPECT_EQ(seen[t].pageShown, kLayoutRounds * kDrawingTicks);
    }
    // Every picture of the file is in its slot, whole, after both editors closed.
    EXPECT_EQ(CompareStoreWithLayoutFile(folder.DataFolder() + GUIResource::kFileName),
              static_cast<int>(layout.pictures));
}

} // namespace
