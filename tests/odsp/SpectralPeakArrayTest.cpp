// Spectral peak arrays: growth, single peaks and track indices.
#include "odsp/SpectralPeakArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace ODSP;

// Peak builds a peak that also carries phase, bin position and bin width. UpdateLayout runs after
// the three Add calls and before any setter. The bin position is freq / 10, so 100 Hz gives 10.
SpectralPeak Peak(TData freq, TData mag, int width = 1)
{
    SpectralPeak p;
    p.AddPhase();
    p.AddBinPos();
    p.AddBinWidth();
    p.UpdateLayout();
    p.SetFreq(freq);
    p.SetMag(mag);
    p.SetPhase(0.5f);
    p.SetBinPos(freq / 10);
    p.SetBinWidth(width);
    return p;
}

TEST(SpectralPeakArray, Defaults)
{
    // A new array has no peaks, no capacity, linear scale, MinimizeResizes and no indices.
    SpectralPeakArray a;
    EXPECT_EQ(a.GetPeakCount(), 0);
    EXPECT_EQ(a.GetnMaxPeaks(), 0);
    EXPECT_EQ(a.GetScale().GetValue(), EScale::eLinear);
    EXPECT_TRUE(a.GetMinimizeResizes());
    EXPECT_FALSE(a.HasIndexArray());
    EXPECT_FALSE(a.IsIndexUpToDate());
    // A default peak has frequency and magnitude but no phase, which is why Peak adds the optional
    // attributes itself.
    SpectralPeak p;
    EXPECT_TRUE(p.HasFreq());
    EXPECT_TRUE(p.HasMag());
    EXPECT_FALSE(p.HasPhase());
}

TEST(SpectralPeakArray, GrowthFollowsStep)
{
    // Appending grows one by one by default; after SetnMaxPeaks(500) the step is 500.
    SpectralPeakArray a;
    // Each step appends peaks and then checks capacity. With the default step of 1, three single
    // appends give capacities 1, 2 and 3.
    struct Step
    {
        int adds;
        TSize capacity;
    } steps[] = {{1, 1}, {1, 2}, {1, 3}};
    for (const Step& s : steps) {
        for (int i = 0; i < s.adds; ++i)
            a.AddPeak(Peak(100, 1));
        EXPECT_EQ(a.GetnMaxPeaks(), s.capacity);
    }
    // With MinimizeResizes on, SetnMaxPeaks(500) makes 500 the growth step. Filling to 500 and
    // appending one more peak grows capacity by one step to 1000, in the bin position buffer too.
    a.SetnMaxPeaks(500);
    EXPECT_EQ(a.GetMagBuffer().GetStep(), 500);
    a.SetPeakCount(500);
    a.AddPeak(Peak(100, 1));
    EXPECT_EQ(a.GetPeakCount(), 501);
    EXPECT_EQ(a.GetnMaxPeaks(), 1000);
    EXPECT_EQ(a.GetBinPosBuffer().GetCapacity(), 1000);

    // With MinimizeResizes off, SetnMaxPeaks(10) leaves the growth step at 1.
    SpectralPeakArray fixed;
    fixed.SetMinimizeResizes(false);
    fixed.SetnMaxPeaks(10);
    EXPECT_EQ(fixed.GetFreqBuffer().GetStep(), 1);
}

TEST(SpectralPeakArray, SinglePeaksRoundTrip)
{
    // Peaks go in and come out by position; widths are whole numbers stored as floats.
    SpectralPeakArray a;
    a.AddPeak(Peak(100, 1, 3));
    a.AddPeak(Peak(200, 5));
    a.AddPeak(Peak(300, 5));
    a.AddPeak(Peak(400, 2));
    EXPECT_EQ(a.GetBinWidthBuffer()[0], 3.0f);
    // Writing 2.9 straight into the width buffer reads back as width 2 through GetPeak, so the
    // float is truncated to a whole number.
    a.GetBinWidthBuffer()[1] = 2.9f;
    SpectralPeak p = a.GetPeak(1);
    EXPECT_EQ(p.GetBinWidth(), 2);
    EXPECT_EQ(p.GetFreq(), 200.0f);
    EXPECT_EQ(p.GetMag(), 5.0f);
    EXPECT_TRUE(p.HasPhase());
    // Positions 1 and 2 both have magnitude 5, and the search answers 1, the first of the tie.
    EXPECT_EQ(a.FindMaxMagPosition(), 1);

    a.SetPeak(3, Peak(450, 7));
    EXPECT_EQ(a.GetFreqBuffer()[3], 450.0f);
    EXPECT_EQ(a.FindMaxMagPosition(), 3);
    // Removing position 0 shifts the later peaks down and shrinks the phase buffer along with the
    // others.
    a.RemovePeak(0);
    EXPECT_EQ(a.GetPeakCount(), 3);
    EXPECT_EQ(a.GetFreqBuffer()[0], 200.0f);
    EXPECT_EQ(a.GetPhaseBuffer().Size(), 3);

    // UpdateLayout follows the removal. MatchPeakAttributes then gives q the array's current
    // attributes: bin position, but no phase.
    a.RemovePhaseBuffer();
    a.UpdateLayout();
    SpectralPeak q;
    a.MatchPeakAttributes(q);
    EXPECT_FALSE(q.HasPhase());
    EXPECT_TRUE(q.HasBinPos());

    SpectralPeakArray one;
    one.AddPeak(Peak(1, 1));
    EXPECT_EQ(one.FindMaxMagPosition(), 0);
}

TEST(SpectralPeakArray, IndexArray)
{
    // Reset numbers nothing, Fill numbers every peak; lookups by value and validity.
    SpectralPeakArray a;
    // Peak i has frequency 100 (i + 1) and magnitude i, so index 2 maps to 300 Hz and magnitude 2.
    for (int i = 0; i < 12; ++i)
        a.AddPeak(Peak(100.0f * static_cast<TData>(i + 1), static_cast<TData>(i)));
    // ResetIndexArray sizes the index array to the 12 peaks without numbering any of them. That is
    // why FindFirstInvalidIndex(5) returns its own start, 5.
    a.ResetIndexArray();
    ASSERT_TRUE(a.HasIndexArray());
    EXPECT_EQ(a.GetIndexArray().Size(), 12);
    EXPECT_EQ(a.CountIndexedPeaks(), 0);
    EXPECT_EQ(a.FindFirstInvalidIndex(5), 5);
    EXPECT_FALSE(a.IsIndexUpToDate());
    // FillIndexArray puts index i at position i and marks the index current. Afterwards
    // FindFirstInvalidIndex answers -1, meaning no entry is invalid.
    a.FillIndexArray();
    EXPECT_TRUE(a.IsIndexUpToDate());
    for (TIndex i = 0; i < 12; ++i)
        EXPECT_EQ(a.GetIndexArray()[i], i);
    EXPECT_EQ(a.CountIndexedPeaks(), 12);
    EXPECT_EQ(a.FindFirstInvalidIndex(0), -1);
    EXPECT_EQ(a.FindIndexPosition(7), 7);
    EXPECT_EQ(a.FindIndexPosition(70), -1);
    EXPECT_DOUBLE_EQ(a.GetFreqByIndex(2), 300.0);
    EXPECT_DOUBLE_EQ(a.GetMagByIndex(2), 2.0);
    // No peak has index 70, so removing it leaves all 12 entries. Removing index 4 drops that
    // entry, and position 4 then holds index 5.
    a.RemoveIndex(70);
    EXPECT_EQ(a.GetIndexArray().Size(), 12);
    a.RemoveIndex(4);
    EXPECT_EQ(a.GetIndexArray().Size(), 11);
    EXPECT_EQ(a.GetIndexArray()[4], 5);
    // AddPeak with true and 99 appends the peak under index 99. After the removal it lands at
    // position 11.
    a.AddPeak(Peak(5000, 1), true, 99);
    EXPECT_EQ(a.FindIndexPosition(99), 11);
    // Raising the count to 20 extends the index array, and the new entries hold 0.
    a.SetPeakCount(20);
    EXPECT_EQ(a.GetIndexArray().Size(), 20);
    EXPECT_EQ(a.GetIndexArray()[19], 0);

    SpectralPeakArray copy(a);
    EXPECT_FALSE(copy.IsIndexUpToDate()); // the flag is not part of the record copy
    EXPECT_EQ(copy.GetIndexArray().Size(), 20);
}

} // namespace
