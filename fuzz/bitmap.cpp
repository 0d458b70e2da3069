// Fuzz target: a .bmp read as a bitmap and, when accepted, imported into a data set as a
// spectrogram; every brightness lies in 0..1 and every imported cell is finite.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/Resynator.h"
#include "fuzz/FuzzSupport.h"
#include "gui/GLBitmap.h"
#include "plugin/OSFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = fuzz::DataFolder() + "input.bmp";
    static CResynator* set = new CResynator;
    fuzz::WriteFile(path, data, size);
    {
        OSFile file;
        if (!file.Open(path, "rb"))
            fuzz::Fail("cannot open the input file");
        CGLBitmap bitmap;
        if (bitmap.ReadBMP(file)) {
            int32_t width = 0, height = 0;
            bitmap.GetSize(width, height);
            if (width < 1 || height < 1 || width > CGLBitmap::kMaxDimension || height > CGLBitmap::kMaxDimension)
                fuzz::Fail("an accepted bitmap has a size outside its limits");
            for (int i = 0; i <= 8; ++i)
                for (int j = 0; j <= 8; ++j) {
                    const float b = bitmap.GetBrightness(i / 8.0f, j / 8.0f);
                    if (!(b >= 0.0f && b <= 1.0f))
                        fuzz::Fail("a brightness lies outside 0..1");
                }
        }
    }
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
