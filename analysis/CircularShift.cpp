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

namespace {
// Whole samples an amount moves an n-sample buffer by: fractions are dropped, and a shift of
// a whole number of buffer lengths is no shift.
TSize WholeShift(double amount, TSize n)
{
    return static_cast<TSize>(std::fmod(std::trunc(std::fabs(amount)), static_cast<double>(n)));
}
} // namespace

TSize CircularShift::Offset(TSize n) const
{
    if (n <= 0)
        return 0;
    const double x = mAmountControl.GetLastValue();
    const TSize c = WholeShift(x, n);
    return x > 0 || c == 0 ? c : n - c;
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
    const TSize c = WholeShift(x, n);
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
