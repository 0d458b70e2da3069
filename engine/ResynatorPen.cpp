// The pen tools of the resynthesis view: strokes, segment geometry, brushes and ramps.
#include "engine/ResynatorPen.h"

#include "engine/Resynator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

double ClampToRange(double v, double lo, double hi)
{
    if (!(v >= lo))
        return lo; // NaN lands on the lower bound
    if (v > hi)
        return hi;
    return v;
}

// trunc(x) limited to lo..hi; NaN gives lo.
std::int32_t TruncTo(double x, std::int32_t lo, std::int32_t hi)
{
    if (!(x >= lo))
        return lo;
    if (x >= hi)
        return hi;
    return static_cast<std::int32_t>(x);
}

double LevelOfMagnitude(float magnitude)
{
    return AmplitudeToLevel(magnitude);
}
float MagnitudeOfLevel(double level)
{
    return static_cast<float>(std::pow(10.0, 5.0 * level));
}

// One run of a ramp: the cells are pulled towards (amount < 0) or pushed away from (amount > 0)
// the straight line that starts at the first value and grows by (last - first) / n per cell.
// With amount -1 the run becomes the line, its last cell one step short of the last value.
void Ramp(std::vector<double>& values, double amount)
{
    const std::size_t n = values.size();
    if (n == 0)
        return;
    const double first = values.front();
    const double step = (values.back() - first) / static_cast<double>(n);
    double line = first;
    for (double& v : values) {
        v = v + (v - line) * amount;
        line += step;
    }
}

// The frames of one tool pass, with the stroke's centre frequency and running time at each.
template <class Visit>
void WalkFrames(const CResynatorPen::PenStroke& s, std::int32_t frames, Visit&& visit)
{
    double centre = s.centreFrequency;
    double running = s.runningTime;
    for (std::int32_t i = s.firstFrame; i <= s.lastFrame && i < frames; ++i) {
        visit(i, centre, running);
        centre += s.frequencyStep;
        running += s.timeStep;
    }
}

} // namespace

CResynatorPen::CResynatorPen(CResynator& set) : mSet(set) { }

// ---------------------------------------------------------------------------------------------
// Strokes

void CResynatorPen::StoreStrokeInput(float time, float frequency, const PenToolSettings& settings,
                                     const PenToolFlags& flags)
{
    mStroke.currentTime = time;
    mStroke.currentFrequency = frequency;
    mStroke.settings[0] = settings.timeRadius;
    mStroke.settings[1] = settings.frequencyRadius;
    mStroke.settings[2] = settings.amount;
    mStroke.settings[3] = settings.reserved[0];
    mStroke.settings[4] = settings.reserved[1];
    for (int i = 0; i < 5; ++i)
        mStroke.flags[i] = flags.flag[i] != 0 ? 1.0f : 0.0f;
}

void CResynatorPen::BeginStroke(int /*layer*/, int /*tool*/, float time, float frequency,
                                const PenToolSettings& settings, const PenToolFlags& flags)
{
    // Only the first stroke after a reset of the ring finds next == oldest.
    if (mSet.GetUndoNext() == mSet.GetUndoOldest())
        mSet.SaveUndo();
    StoreStrokeInput(time, frequency, settings, flags);
    mStroke.previousTime = mStroke.startTime = time;
    mStroke.previousFrequency = mStroke.startFrequency = frequency;
    mStroke.direction = 1;
    mStroke.phase = 0;
}

void CResynatorPen::ContinueStroke(int layer, int tool, float time, float frequency,
                                   const PenToolSettings& settings, const PenToolFlags& flags)
{
    if (time == mStroke.previousTime && frequency == mStroke.previousFrequency)
        return;
    StoreStrokeInput(time, frequency, settings, flags);
    mStroke.direction = time > mStroke.previousTime ? 1 : 0;
    RunTool(layer, tool, mStroke.phase == 0 ? 0 : 1);
    mStroke.phase = 1;
    mStroke.previousTime = mStroke.currentTime;
    mStroke.previousFrequency = mStroke.currentFrequency;
}

void CResynatorPen::EndStroke(int layer, int tool, float time, float frequency,
                              const PenToolSettings& settings, const PenToolFlags& flags)
{
    // The pen-up keeps the last move's direction and runs even at an unchanged position: it draws
    // the tapered end of the stroke.
    StoreStrokeInput(time, frequency, settings, flags);
    RunTool(layer, tool, 2);
    mStroke.phase = 2;
    mStroke.previousTime = mStroke.currentTime;
    mStroke.previousFrequency = mStroke.currentFrequency;
}

void CResynatorPen::RunTool(int layer, int tool, int phase)
{
    switch (tool) {
    case CResynator::kToolBandBrush: ApplyBrush(layer, phase, 0); break;
    case CResynator::kToolWideBrush: ApplyBrush(layer, phase, 1); break;
    case CResynator::kToolTimeRamp: ApplyTimeRamp(layer, phase); break;
    case CResynator::kToolCrossRamp: ApplyCrossRamp(layer, phase); break;
    default: break;
    }
}

// Runs the variant of a tool that edits the given layer (partials, residual or pan, in that
// order in `edits`) over the current segment; other layers, or no segment, change nothing.
template <typename... Args>
void CResynatorPen::EditLayer(int layer, const LayerEdits<Args...>& edits, Args... args)
{
    if (layer < CResynator::kLayerPartials || layer > CResynator::kLayerPan || !PrepareSegment())
        return;
    (this->*edits[layer - CResynator::kLayerPartials])(args...);
    mSet.mChanged = 1;
}

void CResynatorPen::ApplyBrush(int layer, int phase, int wholeRange)
{
    static constexpr LayerEdits<int, int> kBrushes = {
        &CResynatorPen::BrushLevel, &CResynatorPen::BrushResidual, &CResynatorPen::BrushPan};
    EditLayer(layer, kBrushes, phase, wholeRange);
}

void CResynatorPen::ApplyTimeRamp(int layer, int phase)
{
    static constexpr LayerEdits<int> kRamps = {&CResynatorPen::TimeRampPitch,
                                               &CResynatorPen::TimeRampResidual,
                                               &CResynatorPen::TimeRampPan};
    EditLayer(layer, kRamps, phase);
}

void CResynatorPen::ApplyCrossRamp(int layer, int phase)
{
    static constexpr LayerEdits<int> kRamps = {&CResynatorPen::CrossRampLevel,
                                               &CResynatorPen::CrossRampResidual,
                                               &CResynatorPen::CrossRampPan};
    EditLayer(layer, kRamps, phase);
}

// ---------------------------------------------------------------------------------------------
// Segment geometry

// From the previous pen position to the current one: the segment in ascending time, its line
// extended by the time radius at both ends, the frames it touches with and without the radius,
// and the per-frame steps of the walk. False when there is nothing to edit.
bool CResynatorPen::PrepareSegment()
{
    if (!mSet.mLevel || !mSet.mPitch || !mSet.mPan || !mSet.mResidual || mSet.mFrameCount < 1)
        return false;
    const double d = mSet.mFrameDuration;
    if (!(d > 0.0) || !std::isfinite(d))
        return false;
    PenStroke& s = mStroke;
    const double rt = s.settings[0];
    const bool ascending =
        s.currentTime > s.previousTime || (s.currentTime == s.previousTime && s.direction != 0);
    // The segment's start is the earlier of the two pen positions.
    const float times[2] = {s.previousTime, s.currentTime};
    const float frequencies[2] = {s.previousFrequency, s.currentFrequency};
    const int first = ascending ? 0 : 1;
    s.segmentStartTime = times[first];
    s.segmentEndTime = times[1 - first];
    s.segmentStartFrequency = frequencies[first];
    s.segmentEndFrequency = frequencies[1 - first];
    s.beforePhase = ascending ? 0 : 2;
    s.afterPhase = ascending ? 2 : 0;
    const double start = s.segmentStartTime;
    const double end = s.segmentEndTime;
    if (end > start) {
        const double k = (double(s.segmentEndFrequency) - s.segmentStartFrequency) / (end - start);
        s.segmentStartFrequency = static_cast<float>(s.segmentStartFrequency - k * rt);
        s.segmentEndFrequency = static_cast<float>(s.segmentEndFrequency + k * rt);
    }
    const std::int32_t last = mSet.mFrameCount - 1;
    s.firstFrame = TruncTo((start - rt) / d, 0, last);
    s.lastFrame = TruncTo((end + rt) / d, 0, last);
    s.firstInterior = TruncTo(start / d, 0, last);
    s.lastInterior = TruncTo(end / d, 0, last);
    // The frame two consecutive segments share belongs to the later one only.
    if (ascending)
        s.firstInterior += 1;
    else
        s.lastInterior -= 1;

    s.centreFrequency = s.segmentStartFrequency;
    s.runningTime = static_cast<float>(start - rt);
    s.frequencyStep = 0.0f;
    s.timeStep = 0.0f;
    const std::int32_t n = s.lastFrame - s.firstFrame;
    if (n > 0) {
        s.frequencyStep =
            static_cast<float>((double(s.segmentEndFrequency) - s.segmentStartFrequency) / n);
        s.timeStep = static_cast<float>((end - start + 2.0 * rt) / n);
    }
    return true;
}

// Frames before the segment's interior are drawn only by the pass whose phase is the before
// phase, frames after it only by the after phase: the stroke's two tapered ends.
bool CResynatorPen::TakesPart(std::int32_t frame, int phase) const
{
    const PenStroke& s = mStroke;
    return (frame >= s.firstInterior || phase == s.beforePhase) &&
           (frame <= s.lastInterior || phase == s.afterPhase);
}

// The band follows the stroke; a steep stroke widens it to two frequency steps so that the
// frames of the walk leave no gaps between them.
bool CResynatorPen::InBand(double frequency, double centre) const
{
    const double w = std::max<double>(mStroke.settings[1], 2.0 * mStroke.frequencyStep);
    return centre - w < frequency && frequency < centre + w;
}

// Cosine weight across the frequency radius (for pan the bare cosine, so it may push the other
// way at the band's edges) times the cosine taper across the time radius at the stroke's ends.
// A radius of 0 shapes nothing (weight 1) instead of dividing by zero.
double CResynatorPen::BrushWeight(std::int32_t frame, double frequency, double centre,
                                  double running, bool pan) const
{
    const PenStroke& s = mStroke;
    const double rf = s.settings[1];
    const double rt = s.settings[0];
    double w = 1.0;
    if (rf > 0.0) {
        const double c = std::cos((frequency - centre) * kPi / rf);
        w = pan ? c : (c + 1.0) * 0.5;
    }
    if (rt > 0.0) {
        if (frame < s.firstInterior)
            w *= (std::cos((running - s.segmentStartTime) * kPi / rt) + 1.0) * 0.5;
        else if (frame > s.lastInterior)
            w *= (std::cos((running - s.segmentEndTime) * kPi / rt) + 1.0) * 0.5;
    }
    return w;
}

// ---------------------------------------------------------------------------------------------
// Brushes

namespace {

// Level and residual cells (level unit, 0 at the top).
double BrushLevelValue(double v, double w, double amount, bool add)
{
    if (add)
        return ClampToRange(v + w * amount, -1.0, 0.0);
    return amount > 0.0 ? std::max(v, w * amount - 1.0) : std::min(v, w * amount);
}

double BrushPanValue(double v, double w, double amount, bool add)
{
    if (add)
        return ClampToRange(v + w * amount, -1.0, 1.0);
    const double r = (w + 1.0) * amount * 0.5;
    return amount > 0.0 ? std::max(v, r) : std::min(v, r);
}

} // namespace

void CResynatorPen::BrushLevel(int phase, int wholeRange)
{
    BrushPartialCells(phase, wholeRange, mSet.mLevel.get(), false);
}

// Per frame the stroke passes, the partials' cells of one layer inside the band (or all of them
// over the whole range), weighted by their distance from the stroke; pan cells stay in -1..1.
void CResynatorPen::BrushPartialCells(int phase, int wholeRange, float* layer, bool pan)
{
    const double amount = mStroke.settings[2];
    const bool add = mStroke.flags[1] != 0.0f;
    WalkFrames(mStroke, mSet.mFrameCount, [&](std::int32_t i, double centre, double running) {
        if (!TakesPart(i, phase))
            return;
        for (int k = 1; k < mSet.mPartialCount; ++k) {
            const double g = mSet.GetPartialFrequency(k, i);
            if (!wholeRange && !InBand(g, centre))
                continue;
            const double w = BrushWeight(i, g, centre, running, pan);
            float& cell = layer[mSet.Cell(i, k)];
            cell = static_cast<float>(pan ? BrushPanValue(cell, w, amount, add)
                                          : BrushLevelValue(cell, w, amount, add));
        }
    });
}

void CResynatorPen::BrushResidual(int phase, int wholeRange)
{
    const double amount = mStroke.settings[2];
    const bool add = mStroke.flags[1] != 0.0f;
    const int bins = mSet.ResidualRowLength();
    WalkFrames(mStroke, mSet.mFrameCount, [&](std::int32_t i, double centre, double running) {
        if (!TakesPart(i, phase))
            return;
        float* row = &mSet.mResidual[static_cast<std::size_t>(i) * bins];
        for (int b = 0; b < bins; ++b) {
            const double g = double(b) * mSet.mSampleRate / mSet.mFftSize;
            if (!wholeRange && !InBand(g, centre))
                continue;
            const double w = BrushWeight(i, g, centre, running, false);
            row[b] = MagnitudeOfLevel(BrushLevelValue(LevelOfMagnitude(row[b]), w, amount, add));
        }
    });
}

void CResynatorPen::BrushPan(int phase, int wholeRange)
{
    BrushPartialCells(phase, wholeRange, mSet.mPan.get(), true);
}

// ---------------------------------------------------------------------------------------------
// Ramps. A run collects the cells that pass the frame condition and the band test, then the
// ramp rewrites them in the same order.

// One row of cells (a partial, or a residual bin) along the stroke: the frames that take part
// and whose cell's frequency is in the band are read in time order, ramped and stored back.
template <typename Frequency, typename Read, typename Store>
void CResynatorPen::RampRowAlongStroke(int phase, Frequency&& frequency, Read&& read, Store&& store)
{
    std::vector<std::int32_t> frames;
    std::vector<double> values;
    WalkFrames(mStroke, mSet.mFrameCount, [&](std::int32_t i, double centre, double) {
        if (!TakesPart(i, phase) || !InBand(frequency(i), centre))
            return;
        frames.push_back(i);
        values.push_back(read(i));
    });
    Ramp(values, mStroke.settings[2]);
    for (std::size_t j = 0; j < frames.size(); ++j)
        store(frames[j], values[j]);
}

void CResynatorPen::TimeRampPitch(int phase)
{
    for (int k = 1; k < mSet.mPartialCount; ++k) {
        const auto pitch = [&](std::int32_t i) { return mSet.GetPartialFrequency(k, i); };
        // A result at or below 0 Hz repeats the previous frame's pitch.
        RampRowAlongStroke(phase, pitch, pitch, [&](std::int32_t i, double v) {
            mSet.SetPartialFrequency(static_cast<float>(v), k, i);
        });
    }
}

void CResynatorPen::TimeRampResidual(int phase)
{
    const int bins = mSet.ResidualRowLength();
    for (int b = 0; b < bins; ++b) {
        const double g = double(b) * mSet.mSampleRate / mSet.mFftSize;
        const auto cell = [&](std::int32_t i) -> float& {
            return mSet.mResidual[static_cast<std::size_t>(i) * bins + b];
        };
        RampRowAlongStroke(
            phase, [&](std::int32_t) { return g; },
            [&](std::int32_t i) { return LevelOfMagnitude(cell(i)); },
            [&](std::int32_t i, double v) {
                cell(i) = MagnitudeOfLevel(ClampToRange(v, -1.0, 0.0));
            });
    }
}

void CResynatorPen::TimeRampPan(int phase)
{
    RampPartialCellsAlongStroke(phase, mSet.mPan.get(), true);
}

// Not clamped: the level getters limit what playback and the view read.
void CResynatorPen::CrossRampLevel(int phase)
{
    RampPartialCellsAlongStroke(phase, mSet.mLevel.get(), false);
}

// Per partial, the cells of one layer that the stroke passes, ramped in frame order; pan values
// stay inside -1..1.
void CResynatorPen::RampPartialCellsAlongStroke(int phase, float* layer, bool clampToPan)
{
    for (int k = 1; k < mSet.mPartialCount; ++k) {
        RampRowAlongStroke(
            phase, [&](std::int32_t i) { return mSet.GetPartialFrequency(k, i); },
            [&](std::int32_t i) { return layer[mSet.Cell(i, k)]; },
            [&](std::int32_t i, double v) {
                layer[mSet.Cell(i, k)] =
                    static_cast<float>(clampToPan ? ClampToRange(v, -1.0, 1.0) : v);
            });
    }
}

void CResynatorPen::CrossRampResidual(int phase)
{
    const double amount = mStroke.settings[2];
    const int bins = mSet.ResidualRowLength();
    std::vector<int> cells;
    std::vector<double> values;
    WalkFrames(mStroke, mSet.mFrameCount, [&](std::int32_t i, double centre, double) {
        if (!TakesPart(i, phase))
            return;
        float* row = &mSet.mResidual[static_cast<std::size_t>(i) * bins];
        cells.clear();
        values.clear();
        for (int b = 0; b < bins; ++b) {
            if (!InBand(double(b) * mSet.mSampleRate / mSet.mFftSize, centre))
                continue;
            cells.push_back(b);
            values.push_back(LevelOfMagnitude(row[b]));
        }
        Ramp(values, amount);
        for (std::size_t j = 0; j < cells.size(); ++j)
            row[cells[j]] = MagnitudeOfLevel(ClampToRange(values[j], -1.0, 0.0));
    });
}

void CResynatorPen::CrossRampPan(int phase)
{
    const double amount = mStroke.settings[2];
    std::vector<int> cells;
    std::vector<double> values;
    WalkFrames(mStroke, mSet.mFrameCount, [&](std::int32_t i, double centre, double) {
        if (!TakesPart(i, phase))
            return;
        cells.clear();
        values.clear();
        for (int k = 1; k < mSet.mPartialCount; ++k) {
            if (!InBand(mSet.GetPartialFrequency(k, i), centre))
                continue;
            cells.push_back(k);
            values.push_back(mSet.mPan[mSet.Cell(i, k)]);
        }
        Ramp(values, amount);
        for (std::size_t j = 0; j < cells.size(); ++j)
            mSet.mPan[mSet.Cell(i, cells[j])] =
                static_cast<float>(ClampToRange(values[j], -1.0, 1.0));
    });
}
