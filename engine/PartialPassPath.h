// One vector path of the partial passes, written once over a vector type: included by
// PartialPass.cpp inside each instruction-set region, after it has defined `Ops`. No include
// guard: every inclusion makes the path of its own namespace.
//
// Ops provides: V (floats), M (lane mask), I (32-bit integers), W (lanes), Set1, SetInt1,
// LoadN/StoreN (the first n lanes; the rest read as 0 and are left alone), Add, Sub, Mul, Gt, Lt,
// Ge, And, Or, Not, Select(m, ifTrue, ifFalse), Trunc (towards zero), FirstN, Iota (k, k + 1, ...
// as integers), GreaterInt, Curve (a piecewise-linear table at grid positions), Compress (the
// lanes of a mask moved to the front, in order), CompressInt, StoreIntsN, Count (lanes set).

// The list builder's common case over one voice, W partials at a time.
inline int ListPartials(const PartialListing& in, const ListTarget& out)
{
    using V = Ops::V;
    using M = Ops::M;
    using I = Ops::I;
    constexpr int W = Ops::W;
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
    int fill = out.Fill;

    for (int k = 1; k <= in.Last; k += W) {
        const int n = in.Last + 1 - k < W ? in.Last + 1 - k : W;
        const M valid = Ops::FirstN(n);
        const V C = Ops::Add(Ops::LoadN(in.Pitch + k, n), voicePitch);
        const V frequency = Ops::Curve(in.PitchCurve, in.PitchSegments, Ops::Mul(C, pitchScale));
        const V F = Ops::Add(levelOffset, Ops::LoadN(in.Level + k, n));
        const M audible = Ops::Ge(F, zero);
        const V l =
            Ops::Curve(in.LevelCurve, in.LevelSegments,
                       Ops::Mul(Ops::Select(audible, F, Ops::Add(F, Ops::Set1(0.4f))), levelScale));
        const V a = Ops::Mul(Ops::Select(audible, l, Ops::Mul(l, Ops::Set1(0.01f))), partialGain);
        const V A = Ops::Mul(a, voiceGain);
        const V pan = Ops::Add(Ops::LoadN(in.Pan + k, n), half);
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
        const V quietLeft =
            Ops::Mul(Ops::Sub(Ops::Add(Ops::Mul(left, half), floor), left), inverse);
        const V quietRight =
            Ops::Mul(Ops::Sub(Ops::Add(Ops::Mul(right, half), floor), right), inverse);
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
        Ops::StoreN(in.Phase + k,
                    Ops::Select(listed, phase, Ops::Sub(advanced, Ops::Trunc(advanced))), n);

        // The listed ones into the lanes, in order. The lanes run a whole vector past the list,
        // so the compressed vectors are stored whole; the columns take only the listed count.
        const int count = Ops::Count(listed);
        Ops::Store(lanes.Frequency + fill, Ops::Compress(listed, f));
        Ops::Store(lanes.Phase + fill, Ops::Compress(listed, phase));
        Ops::Store(lanes.LeftGain + fill, Ops::Compress(listed, left));
        Ops::Store(lanes.LeftIncrement + fill, Ops::Compress(listed, incrementLeft));
        Ops::Store(lanes.RightGain + fill, Ops::Compress(listed, right));
        Ops::Store(lanes.RightIncrement + fill, Ops::Compress(listed, incrementRight));
        Ops::StoreIntsN(out.Slots + fill, Ops::CompressInt(listed, Ops::Iota(k)), count);
        Ops::StoreIntsN(out.Voices + fill, voiceColumn, count);
        Ops::StoreIntsN(out.Parts + fill, partColumn, count);
        fill += count;
    }
    return fill;
}
