// Fuzz target: a .bmp read by the bitmap reader, imported as an editor user bitmap and as a
// spectrogram into a data set. An accepted picture keeps its size within the limits, answers
// brightness within 0..1, and is written and read back unchanged; every imported cell is finite.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/Resynator.h"
#include "fuzz/FuzzSupport.h"
#include "common/gfx/GLBitmap.h"
#include "gui/GLBitmapCache.h"
#include "common/sys/OSFile.h"

namespace {

void CheckPicture(const CGLBitmap& bitmap)
{
    int32_t width = 0, height = 0;
    bitmap.GetSize(width, height);
    if (width < 1 || height < 1 || width > CGLBitmap::kMaxDimension ||
        height > CGLBitmap::kMaxDimension)
        fuzz::Fail("an accepted bitmap has a size outside its limits");
    if (static_cast<uint64_t>(bitmap.GetStride()) * static_cast<uint64_t>(height) !=
        bitmap.GetImageSize())
        fuzz::Fail("an accepted bitmap's rows do not match its image size");
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            const float b = bitmap.GetBrightness(i / 4.0f, j / 4.0f);
            if (!(b >= 0.0f && b <= 1.0f))
                fuzz::Fail("a brightness lies outside 0..1");
        }
    if (bitmap.PixelAddress(width - 1, height - 1) == nullptr ||
        bitmap.PixelAddress(width, 0) != nullptr)
        fuzz::Fail("pixel addressing disagrees with the size");
}

// What the writer makes of an accepted picture, the reader takes again as the same picture.
void CheckRoundTrip(const CGLBitmap& bitmap, const std::string& path)
{
    {
        OSFile out;
        if (!out.Open(path, "wb") || !bitmap.WriteBMP(out))
            fuzz::Fail("an accepted bitmap cannot be written");
    }
    OSFile in;
    CGLBitmap again;
    if (!in.Open(path, "rb") || !again.ReadBMP(in))
        fuzz::Fail("a written bitmap is refused by the reader");
    int32_t w0 = 0, h0 = 0, w1 = 0, h1 = 0;
    bitmap.GetSize(w0, h0);
    again.GetSize(w1, h1);
    if (w0 != w1 || h0 != h1 || bitmap.GetBitCount() != again.GetBitCount() ||
        bitmap.GetImageSize() != again.GetImageSize() ||
        std::memcmp(bitmap.GetPixels(), again.GetPixels(), bitmap.GetImageSize()) != 0)
        fuzz::Fail("a written bitmap reads back as another picture");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = fuzz::DataFolder() + "input.bmp";
    static const std::string copy = fuzz::DataFolder() + "written.bmp";
    static CResynator* set = new CResynator;
    static CGLBitmapCache* cache = new CGLBitmapCache;
    fuzz::WriteFile(path, data, size);
    {
        OSFile file;
        if (!file.Open(path, "rb"))
            fuzz::Fail("cannot open the input file");
        CGLBitmap bitmap;
        if (!bitmap.ReadBMP(file))
            return 0;
        CheckPicture(bitmap);
        CheckRoundTrip(bitmap, copy);
    }
    // The editor's import of a user bitmap.
    const int32_t id = cache->LoadUserBitmap("Fuzz", path.c_str());
    if (id == 0 || cache->GetUserBitmap(id) == nullptr)
        fuzz::Fail("an accepted bitmap is refused as a user bitmap");
    CheckPicture(*cache->GetUserBitmap(id));
    cache->FreeUserBitmap(id);
    // The spectrogram import.
    OSFile file;
    if (!file.Open(path, "rb"))
        fuzz::Fail("cannot open the input file");
    if (set->ImportBitmap("Fuzz", file)) {
        for (int32_t f = 0; f < set->GetFrameCount(); ++f) {
            const float* level = set->GetLevelRow(f);
            const float* pitch = set->GetPitchRow(f);
            if (level == nullptr || pitch == nullptr)
                fuzz::Fail("an imported picture lacks a row");
            for (int k = 0; k < set->GetPartialCount(); ++k)
                if (!std::isfinite(level[k]) || !std::isfinite(pitch[k]))
                    fuzz::Fail("an imported picture holds a value that is not finite");
        }
    }
    return 0;
}
