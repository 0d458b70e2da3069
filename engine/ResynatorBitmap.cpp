// Bitmap import: any .bmp read as a spectrogram into a data set.
#include "engine/ResynatorBitmap.h"

#include "engine/Resynator.h"

#include "common/gfx/GLBitmap.h"
#include "common/sys/DlgFile.h"
#include "common/sys/OSFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The fixed harmonic grid of an imported picture.
constexpr float kGridHz = 40.0f;
constexpr int kSlots = 512;
constexpr int kBitmapResidualBins = 256;
// Floor of the residual accumulator (dB) for bins no harmonic reaches.
constexpr double kResidualFloorDb = -120.0;

} // namespace

CResynatorBitmap::CResynatorBitmap(CResynator& set) : mSet(set) { }

bool CResynatorBitmap::OpenBitmap()
{
    std::string title, path;
    if (!SharedDlgFile().OpenBitmap(title, path))
        return false;
    OSFile file;
    if (!file.Open(path, "rb"))
        return false;
    const bool imported = ImportBitmap(title.c_str(), file);
    file.Close();
    return imported;
}

bool CResynatorBitmap::ImportBitmap(const char* title, OSFile& file)
{
    CGLBitmap bitmap;
    if (!bitmap.ReadBMP(file))
        return false;
    std::int32_t width = 0, height = 0;
    bitmap.GetSize(width, height);
    if (width < 1 || height < 1)
        return false;

    // Frame duration and sample rate stay those of the data set.
    const std::string keepName(mSet.mName);
    mSet.Allocate(width, kSlots, kGridHz, mSet.mFrameDuration, keepName.c_str());
    mSet.mHarmonic = 0;
    for (int h = 1; h < kSlots; ++h)
        mSet.InitPartial(h);

    const double rate = mSet.mSampleRate > 0.0f ? mSet.mSampleRate : 44000.0;
    const int bins = std::min(kBitmapResidualBins, mSet.ResidualRowLength());
    double sum[kSlots] = {};
    std::int32_t points[kSlots] = {};
    for (std::int32_t j = 0; j < width; ++j) {
        mSet.mFrameLevel[j] = 0.0f;
        double accumulator[kBitmapResidualBins];
        std::fill_n(accumulator, kBitmapResidualBins, kResidualFloorDb);
        // A picture one column wide reads that column (j / (width - 1) would be 0 / 0).
        const float u = width > 1 ? static_cast<float>(double(j) / (width - 1)) : 0.0f;
        for (int h = 1; h < kSlots; ++h) {
            const double f = kGridHz * h;
            // 0 Hz is the bottom row, half the sample rate the top row.
            const float v = static_cast<float>(1.0 - 2.0 * f / rate);
            const double b = bitmap.GetBrightness(u, v);
            const double db = (1.0 - b) * -100.0; // white 0 dB, black -100 dB
            mSet.SetPartialPoint(static_cast<float>(f), static_cast<float>(db), 0.0f, h, j);
            sum[h] += f;
            ++points[h];
            const int bin = static_cast<int>(std::fmod(std::trunc(f * 512.0 / rate), 256.0));
            accumulator[bin] = std::max(accumulator[bin], db);
        }
        float* row = &mSet.mResidual[static_cast<std::size_t>(j) * mSet.ResidualRowLength()];
        for (int k = 0; k < bins; ++k)
            row[k] = static_cast<float>(std::pow(10.0, accumulator[k] / 20.0));
    }
    for (int h = 1; h < kSlots; ++h) {
        mSet.ClosePartial(h);
        if (points[h] > 0)
            mSet.SetPartialBase(h, static_cast<float>(sum[h] / points[h]), 0.0f);
    }

    char name[CResynator::kNameSize];
    std::snprintf(name, sizeof name, "User\\%s.ord", title ? title : "");
    mSet.SetName(name);
    mSet.Normalize();
    mSet.mHasData = 1;
    mSet.mChanged = 1;
    return true;
}
