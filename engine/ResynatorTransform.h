// Whole-set transformations of a data set: normalising, band envelopes, stretch, weights, the
// partials' bases, and the rebuilds into harmonics or a wavetable.
//
// User-interface thread only (the imports and program loads). Owned by the data set it changes.
#pragma once

class CResynator;

class CResynatorTransform
{
public:
    explicit CResynatorTransform(CResynator& set);
    CResynatorTransform(const CResynatorTransform&) = delete;
    CResynatorTransform& operator=(const CResynatorTransform&) = delete;

    // Shifts all partial levels so that the loudest frame's summed power fits full scale.
    void Normalize();
    // Scales the residual so that its loudest frame sums to full scale, within -100..0 dB.
    void NormalizeResidual();
    void RebuildBandEnvelopes();
    void ApplyStretch(float amount);
    void ComputeWeights();
    // The weight of a slot whose ratio to the fundamental is `ratio`: louder for low partials.
    static float SlotWeight(float ratio);
    // The bases from the stored pitches alone (the stretch left out).
    void UpdatePartialBases();
    void MakeHarmonic(CResynator* target);
    void MakeWavetable(CResynator* target);

private:
    // Rebuilds the data set into the target, frame by frame: as harmonics of slot 1's frequency,
    // or on the fixed grid of the reference with each cell taking the loudest source partial.
    void Transform(CResynator* target, bool wavetable);

    CResynator& mSet;
};
