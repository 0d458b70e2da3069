// Fuzz target: a wave file imported in overlapping windows (window 64 frames, hop 16) the way
// "Import wave file..." reads it; every delivered sample is finite and within full scale, and
// the peak found by the scan is within full scale.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "common/sys/WaveIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = fuzz::DataFolder() + "input.wav";
    static CWaveIO* wave = new CWaveIO;
    constexpr int kWindow = 64;
    constexpr int kHop = 16;
    fuzz::WriteFile(path, data, size);
    double left[kWindow], right[kWindow];
    bool stereo = false;
    int rate = 0, windows = 0;
    double peak = 0.0;
    if (!wave->ImportWaveFile(path.c_str(), kWindow, kHop, left, right, stereo, rate, windows,
                              peak))
        return 0;
    if (!(peak >= 0.0 && peak <= 1.0))
        fuzz::Fail("the scanned peak lies outside full scale");
    int delivered = 0;
    while (wave->ReadImportBlock()) {
        for (int i = 0; i < kWindow; ++i)
            if (!(std::fabs(left[i]) <= 1.0) || !(std::fabs(right[i]) <= 1.0))
                fuzz::Fail("an imported sample lies outside full scale");
        if (++delivered > windows)
            fuzz::Fail("the import delivers more windows than its scan counted");
    }
    if (delivered != windows)
        fuzz::Fail("the import delivers fewer windows than its scan counted");
    wave->CloseImport();
    return 0;
}
