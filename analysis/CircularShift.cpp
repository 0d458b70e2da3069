// Rotation of sample blocks by whole samples.
#include "analysis/CircularShift.h"

#include <cmath>

namespace ODSP {

CircularShift::CircularShift()
{
    Configure(CircularShiftConfig());
}

bool CircularShift::ConcreteConfigure(const ProcessingConfig& config)
{
    CopyConfigAs(config, mConfig);
    mAmountControl.DoControl(mConfig.HasAmount() ? mConfig.GetAmount() : 0);
    return true;
}

bool CircularShift::Do(const Audio& input, Audio& output)
{
    const DataArray& in = input.GetBuffer();
    DataArray& out = output.GetBuffer();
    const TSize n = in.Size();
    if (out.Size() < n)
        return false;
    if (n == 0)
        return true;
    const double x = mAmountControl.GetLastValue();
    // Fractions are dropped; a shift of a whole number of buffer lengths is no shift.
    const auto c = static_cast<TSize>(std::fmod(std::trunc(std::fabs(x)), static_cast<double>(n)));
    if (mSaved.size() < static_cast<std::size_t>(c))
        mSaved.resize(static_cast<std::size_t>(c));
    if (x > 0) {
        for (TSize k = 0; k < c; ++k)
            mSaved[k] = in[n - c + k];
        for (TSize k = n - 1; k >= c; --k)
            out[k] = in[k - c];
        for (TSize k = 0; k < c; ++k)
            out[k] = mSaved[k];
    } else {
        for (TSize k = 0; k < c; ++k)
            mSaved[k] = in[k];
        for (TSize k = 0; k < n - c; ++k)
            out[k] = in[k + c];
        for (TSize k = 0; k < c; ++k)
            out[n - c + k] = mSaved[k];
    }
    return true;
}

bool CircularShift::Do()
{
    return Do(mInput.GetAudio(), mOutput.GetAudio());
}

} // namespace ODSP
