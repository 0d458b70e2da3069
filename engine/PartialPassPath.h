// One vector path of the partial passes, written once over a vector type: included by
// PartialPass.cpp inside each instruction-set region, after it has defined `Ops`. No include
// guard: every inclusion makes the path of its own namespace.
//
// Ops provides: V (floats), M (lane mask), I (32-bit integers), W (lanes), Set1, SetInt1,
// LoadN/StoreN (the first n lanes; the rest read as 0 and are left alone), Add, Sub, Mul, Div,
// Abs, Gt, Lt, Ge, Le, And, Or, Not, Select(m, ifTrue, ifFalse), Trunc (towards zero), FirstN, Iota (k, k + 1, ...
// as integers), GreaterInt, Curve (a piecewise-linear table at grid positions), Compress (the
// lanes of a mask moved to the front, in order), CompressInt, StoreIntsN, Count (lanes set).
// The shaping steps take their arithmetic (Add, Sub, Mul, Div) from a type R: Ops itself, or a
// path's Ops with a rounding of its own in every operation.

// The band filters' level change, lane by lane as CSpectralFilter computes it: (1 - x / D) as the
// ramp across the width, the test of D made once.
template <class R> TESSARAN_ALWAYS_INLINE Ops::V BandRamp(Ops::V x, Ops::V width, bool positive)
{
    return positive ? R::Div(x, width) : Ops::Set1(0.0f);
}

template <class R>
TESSARAN_ALWAYS_INLINE Ops::V BandFilter(const PartialShaping& in, Ops::V L, Ops::V M)
{
    using V = Ops::V;
    const float N = in.Cutoff;
    const float D = in.Width;
    const bool positive = D > 0.0f;
    const V b = Ops::Set1(in.Resonance);
    const V one = Ops::Set1(1.0f);
    const V width = Ops::Set1(D);
    const V above = R::Add(Ops::Set1(N), width);
    V r;
    if (in.Filter == 1) { // high-pass
        r = Ops::Select(
            Ops::Ge(M, Ops::Set1(N)),
            R::Sub(L, R::Mul(R::Sub(one, BandRamp<R>(Ops::Abs(R::Sub(above, M)), width, positive)),
                             b)),
            R::Sub(L, R::Mul(R::Sub(Ops::Set1(N), M), Ops::Set1(in.Slope))));
        r = Ops::Select(Ops::Gt(M, above), R::Sub(L, b), r);
    } else { // low-pass, antiresonance
        const V below = R::Sub(Ops::Set1(N), width);
        const V ramp = in.Filter == 4 ? BandRamp<R>(R::Sub(M, above), width, positive)
                                      : BandRamp<R>(R::Sub(above, M), width, positive);
        const V inside = R::Sub(L, R::Mul(R::Sub(one, ramp), b));
        r = Ops::Select(Ops::Le(M, above), inside,
                        R::Sub(L, R::Add(R::Mul(R::Sub(M, above), Ops::Set1(in.Slope)), b)));
        r = Ops::Select(
            Ops::Lt(M, Ops::Set1(N)),
            R::Sub(L, R::Mul(R::Sub(one, BandRamp<R>(R::Sub(M, below), width, positive)), b)), r);
        r = Ops::Select(Ops::Lt(M, below), R::Sub(L, b), r);
    }
    return R::Add(r, R::Mul(Ops::Set1(0.24f), b));
}

// Shapes partials k .. k + n - 1 of a voice (n <= W) with R's arithmetic (Ops itself, or one with
// a rounding of its own), writes their rows and memories, and hands their pitch, level and pan
// rows on as the list builder reads them.
template <class R>
TESSARAN_ALWAYS_INLINE void ShapeStep(const PartialShaping& in, int k, int n, Ops::V& pitchOut,
                                      Ops::V& levelOut, Ops::V& panOut)
{
    using V = Ops::V;
    using M = Ops::M;
    const V one = Ops::Set1(1.0f);
    const V half = Ops::Set1(0.5f);
    const V four = Ops::Set1(4.0f);
    const V depth = Ops::Set1(in.LfoDepth);
    const V w0 = Ops::Set1(in.W0);
    const V w1 = Ops::Set1(in.W1);
    const V fundamental = Ops::Set1(in.Fundamental);
    const V aboveLevel = Ops::Set1(in.AboveLevel);
    const V voicePitch = Ops::Set1(in.VoicePitch);
    const V tilt = Ops::Set1(in.Tilt);
    const V offset = Ops::Set1(in.Offset);
    const V blurLevel = Ops::Set1(in.BlurLevel);
    const V blurPitch = Ops::Set1(in.BlurPitch);
    const V lfoPitch = Ops::Set1(0.1f);
    const bool filtered = in.Filter == 0 || in.Filter == 1 || in.Filter == 4;

    // The partial LFOs: a triangle from -1 at phase 0 to +1 at phase 0.5, times the depth.
    V phase = R::Add(Ops::LoadN(in.LfoPhase + k, n), Ops::LoadN(in.LfoRate + k, n));
    phase = Ops::Select(Ops::Gt(phase, one), R::Sub(phase, one), phase);
    Ops::StoreN(in.LfoPhase + k, phase, n);
    const V lfo = R::Mul(
        R::Sub(R::Mul(Ops::Select(Ops::Gt(phase, half), R::Sub(one, phase), phase), four), one),
        depth);
    Ops::StoreN(in.LfoValue + k, lfo, n);

    // The frame rows' blend, or the slots above the rows.
    const V stretch = Ops::LoadN(in.Stretch + k, n);
    const V base = Ops::LoadN(in.BasePitch + k, n);
    V pitch, level, pan;
    if (in.Rows) {
        const V from = R::Add(stretch, fundamental);
        const int r = in.Held - k < 0 ? 0 : (in.Held - k < n ? in.Held - k : n);
        pitch = R::Add(from, base);
        level = aboveLevel;
        pan = Ops::Set1(0.0f);
        if (r > 0) {
            const M rows = Ops::FirstN(r);
            pitch = Ops::Select(rows,
                                R::Add(R::Add(from, R::Mul(w0, Ops::LoadN(in.PitchA + k, r))),
                                       R::Mul(w1, Ops::LoadN(in.PitchB + k, r))),
                                pitch);
            level = Ops::Select(rows,
                                R::Add(R::Mul(w0, Ops::LoadN(in.LevelA + k, r)),
                                       R::Mul(w1, Ops::LoadN(in.LevelB + k, r))),
                                level);
            pan = Ops::Select(rows,
                              R::Add(R::Mul(w0, Ops::LoadN(in.PanA + k, r)),
                                     R::Mul(w1, Ops::LoadN(in.PanB + k, r))),
                              pan);
        }
    } else {
        pitch = R::Add(base, stretch);
        level = aboveLevel;
        pan = Ops::Set1(0.0f);
    }

    // High partials (above 1.6 octaves over the reference, by last block's pitch) and all
    // partials of a sparse voice take their pan from the partial LFOs.
    pan = in.Sparse ? lfo
                    : Ops::Select(Ops::Gt(Ops::LoadN(in.PartialPitch + k, n), lfoPitch), lfo, pan);
    panOut = R::Mul(pan, half);
    Ops::StoreN(in.PartialPan + k, panOut, n);
    level = R::Add(R::Add(R::Mul(tilt, pitch), offset), level);
    if (filtered)
        level = BandFilter<R>(in, level, R::Add(voicePitch, pitch));

    // Blur; the first block of a note takes the new values at once (factors 1).
    const V levelBefore = Ops::LoadN(in.LevelMemory + k, n);
    const V blurred = R::Add(levelBefore, R::Mul(R::Sub(level, levelBefore), blurLevel));
    Ops::StoreN(in.LevelMemory + k, blurred, n);
    Ops::StoreN(in.PartialLevel + k, blurred, n);
    const V pitchBefore = Ops::LoadN(in.PitchMemory + k, n);
    const V glided = R::Add(pitchBefore, R::Mul(R::Sub(pitch, pitchBefore), blurPitch));
    Ops::StoreN(in.PitchMemory + k, glided, n);
    Ops::StoreN(in.PartialPitch + k, glided, n);
    pitchOut = glided;
    levelOut = blurred;
}

// The resynthesis stage's partials of one voice, W at a time, in the caller's rounding mode.
inline void ShapePartials(const PartialShaping& in)
{
    for (int k = 1; k < in.Count; k += Ops::W) {
        const int n = in.Count - k < Ops::W ? in.Count - k : Ops::W;
        Ops::V pitch, level, pan;
        ShapeStep<Ops>(in, k, n, pitch, level, pan);
    }
}

// Lists partials k .. k + n - 1 of a voice (n <= W) from their pitch, level and pan rows (lanes
// past n are ignored) into the list from entry `fill` on; answers the new fill.
TESSARAN_ALWAYS_INLINE int ListStep(const PartialListing& in, const ListTarget& out, int fill,
                                    int k, int n, Ops::V pitchRow, Ops::V levelRow, Ops::V panRow)
{
    using V = Ops::V;
    using M = Ops::M;
    using I = Ops::I;
    constexpr float kTop = 0.99f;
    constexpr float kQuiet = 0.00001f;
    constexpr float kInverseBlock = 1.0f / kEngineBlockSize;
    constexpr float kHalfBlock = 0.5f * kEngineBlockSize;

    const V top = Ops::Set1(kTop);
    const V quietGain = Ops::Set1(kQuiet);
    const V inverse = Ops::Set1(kInverseBlock);
    const V voicePitch = Ops::Set1(in.VoicePitch);
    const V levelOffset = Ops::Set1(in.LevelOffset);
    const V partialGain = Ops::Set1(in.PartialGain);
    const V voiceGain = Ops::Set1(in.VoiceGain);
    const V ratio = Ops::Set1(in.Ratio);
    const V detune = Ops::Set1(in.Detune);
    const V pitchScale = Ops::Set1(static_cast<float>(in.PitchSegments));
    const V levelScale = Ops::Set1(static_cast<float>(in.LevelSegments));
    const V zero = Ops::Set1(0.0f);
    const V one = Ops::Set1(1.0f);
    const V half = Ops::Set1(0.5f);
    const V floor = Ops::Set1(1e-7f);
    const I voiceColumn = Ops::SetInt1(in.Voice);
    const I partColumn = Ops::SetInt1(in.Part);
    OscillatorLanes& lanes = *out.Lanes;

    const M valid = Ops::FirstN(n);
    const V C = Ops::Add(pitchRow, voicePitch);
    const V frequency = Ops::Curve(in.PitchCurve, in.PitchSegments, Ops::Mul(C, pitchScale));
    const V F = Ops::Add(levelOffset, levelRow);
    const M audible = Ops::Ge(F, zero);
    const V l =
        Ops::Curve(in.LevelCurve, in.LevelSegments,
                   Ops::Mul(Ops::Select(audible, F, Ops::Add(F, Ops::Set1(0.4f))), levelScale));
    const V a = Ops::Mul(Ops::Select(audible, l, Ops::Mul(l, Ops::Set1(0.01f))), partialGain);
    const V A = Ops::Mul(a, voiceGain);
    const V pan = Ops::Add(panRow, half);
    const V targetLeft = Ops::Mul(Ops::Sub(one, pan), A);
    const V targetRight = Ops::Mul(pan, A);

    const V f = Ops::Mul(frequency, ratio);
    // Nothing at or above the top pitch, nor at or above the Nyquist frequency of the
    // current rate (the recursion would run at an angle past pi).
    const M sounds = Ops::And(Ops::Not(Ops::Gt(C, top)),
                              Ops::And(Ops::Lt(Ops::Add(C, detune), top), Ops::Lt(f, one)));
    V left = Ops::LoadN(in.LeftGain + k, n);
    V right = Ops::LoadN(in.RightGain + k, n);
    // A quiet partial (above the first) halves its gains every block until it drops out.
    const M quiet = Ops::And(Ops::GreaterInt(Ops::Iota(k), 1), Ops::Lt(A, quietGain));
    const V quietLeft = Ops::Mul(Ops::Sub(Ops::Add(Ops::Mul(left, half), floor), left), inverse);
    const V quietRight = Ops::Mul(Ops::Sub(Ops::Add(Ops::Mul(right, half), floor), right), inverse);
    const M heard = Ops::Gt(Ops::Mul(left, voiceGain), quietGain);
    V rampLeft, rampRight;
    if (in.Jump) {
        const M jumps = Ops::And(sounds, Ops::Not(quiet));
        left = Ops::Select(jumps, targetLeft, left);
        right = Ops::Select(jumps, targetRight, right);
        Ops::StoreN(in.LeftGain + k, left, n);
        Ops::StoreN(in.RightGain + k, right, n);
        rampLeft = rampRight = zero;
    } else {
        rampLeft = Ops::Mul(Ops::Sub(targetLeft, left), inverse);
        rampRight = Ops::Mul(Ops::Sub(targetRight, right), inverse);
    }
    const V incrementLeft = Ops::Select(quiet, quietLeft, rampLeft);
    const V incrementRight = Ops::Select(quiet, quietRight, rampRight);
    const M listed = Ops::And(valid, Ops::And(sounds, Ops::Or(Ops::Not(quiet), heard)));

    // A partial left out keeps its phase running as if it had sounded: the phases of a
    // voice's partials then depend on the time since the note began only, not on the blocks
    // each spent below the quiet level (which would change with the rate).
    const V phase = Ops::LoadN(in.Phase + k, n);
    const V advanced = Ops::Add(phase, Ops::Mul(f, Ops::Set1(kHalfBlock)));
    Ops::StoreN(in.Phase + k, Ops::Select(listed, phase, Ops::Sub(advanced, Ops::Trunc(advanced))),
                n);

    // The listed ones into the lanes, in order. The lanes run a whole vector past the list,
    // so the compressed vectors are stored whole; the columns take only the listed count.
    const int count = Ops::Count(listed);
    if (count == n) { // all listed, the usual case: nothing to move
        Ops::Store(lanes.Frequency + fill, f);
        Ops::Store(lanes.Phase + fill, phase);
        Ops::Store(lanes.LeftGain + fill, left);
        Ops::Store(lanes.LeftIncrement + fill, incrementLeft);
        Ops::Store(lanes.RightGain + fill, right);
        Ops::Store(lanes.RightIncrement + fill, incrementRight);
        Ops::StoreIntsN(out.Slots + fill, Ops::Iota(k), count);
        Ops::StoreIntsN(out.Voices + fill, voiceColumn, count);
        Ops::StoreIntsN(out.Parts + fill, partColumn, count);
        return fill + count;
    }
    Ops::Store(lanes.Frequency + fill, Ops::Compress(listed, f));
    Ops::Store(lanes.Phase + fill, Ops::Compress(listed, phase));
    Ops::Store(lanes.LeftGain + fill, Ops::Compress(listed, left));
    Ops::Store(lanes.LeftIncrement + fill, Ops::Compress(listed, incrementLeft));
    Ops::Store(lanes.RightGain + fill, Ops::Compress(listed, right));
    Ops::Store(lanes.RightIncrement + fill, Ops::Compress(listed, incrementRight));
    Ops::StoreIntsN(out.Slots + fill, Ops::CompressInt(listed, Ops::Iota(k)), count);
    Ops::StoreIntsN(out.Voices + fill, voiceColumn, count);
    Ops::StoreIntsN(out.Parts + fill, partColumn, count);
    return fill + count;
}

// The list builder's common case over one voice, W partials at a time, from the voice's rows.
inline int ListPartials(const PartialListing& in, const ListTarget& out)
{
    int fill = out.Fill;
    for (int k = 1; k <= in.Last; k += Ops::W) {
        const int n = in.Last + 1 - k < Ops::W ? in.Last + 1 - k : Ops::W;
        fill = ListStep(in, out, fill, k, n, Ops::LoadN(in.Pitch + k, n),
                        Ops::LoadN(in.Level + k, n), Ops::LoadN(in.Pan + k, n));
    }
    return fill;
}

// Both passes as one over a voice: each vector of partials shaped with R's arithmetic, then listed
// (when it lies in 1 .. Last) in the caller's rounding mode, straight from the registers.
template <class R>
inline int ShapeAndListPartials(const PartialShaping& shaping, const PartialListing& in,
                                const ListTarget& out)
{
    int fill = out.Fill;
    for (int k = 1; k < shaping.Count; k += Ops::W) {
        const int n = shaping.Count - k < Ops::W ? shaping.Count - k : Ops::W;
        Ops::V pitch, level, pan;
        ShapeStep<R>(shaping, k, n, pitch, level, pan);
        if (k <= in.Last) {
            const int listed = in.Last + 1 - k < n ? in.Last + 1 - k : n;
            fill = ListStep(in, out, fill, k, listed, pitch, level, pan);
        }
    }
    return fill;
}
