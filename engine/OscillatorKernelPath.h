// One fast path of the oscillator kernel, written once over a vector type: included by
// OscillatorKernel.cpp inside each instruction-set region, after it has defined `Ops` (the
// vector type and its operations) and `kGroupBatch` (vectors rendered at once). No include
// guard: every inclusion makes the path of its own namespace.
//
// Ops provides: V, M (comparison result), W (lanes), Set1, Load, Store, LoadN/StoreN (the first n
// lanes; the rest read as 0 and are left alone), Add, Sub, Mul, MulAdd (a*b + c), MulSub
// (a*b - c), Gt, Lt, Select(m, ifTrue, ifFalse), Trunc (towards zero) and Fold (adds the vector's
// quarters into four floats).

// Sine by the reference polynomial, its argument brought above -pi and folded into
// -pi/2..pi/2 with selects.
inline Ops::V KernelSine(Ops::V a)
{
    a = Ops::Select(Ops::Lt(a, Ops::Set1(kKernelMinusPi)), Ops::Add(a, Ops::Set1(kKernelTwoPi)), a);
    a = Ops::Select(Ops::Gt(a, Ops::Set1(kKernelPiHalf)), Ops::Sub(Ops::Set1(kKernelPi), a), a);
    a = Ops::Select(Ops::Lt(a, Ops::Set1(kKernelMinusPiHalf)),
                    Ops::Sub(Ops::Set1(kKernelMinusPi), a), a);
    const Ops::V y = Ops::Mul(a, a);
    Ops::V p = Ops::MulAdd(Ops::Set1(kKernelSinCoef[0]), y, Ops::Set1(kKernelSinCoef[1]));
    p = Ops::MulAdd(p, y, Ops::Set1(-kKernelSinCoef[2]));
    p = Ops::MulAdd(p, y, Ops::Set1(kKernelSinCoef[3]));
    p = Ops::MulAdd(p, y, Ops::Set1(-kKernelSinCoef[4]));
    p = Ops::MulAdd(p, y, Ops::Set1(1.0f));
    return Ops::Mul(a, p);
}

// The restart of one vector of oscillators: 2 cos w and the two history samples sin(phi - w),
// sin(phi - 2w); the phase handed on is the fraction (by truncation) of phase + 64 f.
inline void Restart(Ops::V f, Ops::V phase, Ops::V& k, Ops::V& y1, Ops::V& y2, Ops::V& next)
{
    const Ops::V w = Ops::Mul(Ops::Set1(kKernelPi), f);
    const Ops::V wr = Ops::Select(Ops::Gt(w, Ops::Set1(kKernelThreePiHalf)),
                                  Ops::Sub(w, Ops::Set1(kKernelTwoPi)), w);
    const Ops::M upper = Ops::Gt(wr, Ops::Set1(kKernelPiHalf));
    const Ops::V x =
        Ops::Select(upper, Ops::Sub(Ops::Set1(kKernelPi), wr), Ops::Sub(Ops::Set1(0.0f), wr));
    const Ops::V sign = Ops::Select(upper, Ops::Set1(-2.0f), Ops::Set1(2.0f));
    const Ops::V y = Ops::Mul(x, x);
    Ops::V c = Ops::MulAdd(Ops::Set1(kKernelCosCoef[0]), y, Ops::Set1(kKernelCosCoef[1]));
    c = Ops::MulAdd(c, y, Ops::Set1(-kKernelCosCoef[2]));
    c = Ops::MulAdd(c, y, Ops::Set1(kKernelCosCoef[3]));
    c = Ops::MulAdd(c, y, Ops::Set1(-kKernelCosCoef[4]));
    c = Ops::MulAdd(c, y, Ops::Set1(kKernelCosCoef[5]));
    k = Ops::Mul(sign, c);

    const Ops::V phi = Ops::Mul(Ops::Set1(kKernelTwoPi), phase);
    y1 = KernelSine(Ops::Sub(phi, w));
    y2 = KernelSine(Ops::Sub(phi, Ops::Mul(Ops::Set1(2.0f), w)));

    const Ops::V advanced = Ops::Add(phase, Ops::Mul(f, Ops::Set1(kEngineBlockSize / 2)));
    next = Ops::Sub(advanced, Ops::Trunc(advanced));
}

// One sample of G vectors: newest = k * older - newest (the older history becomes the newest),
// its products with the gains added into the left and right sums, the gains ramped.
template <int G>
inline void Sample(float* left, float* right, const Ops::V* k, Ops::V* newest, const Ops::V* older,
                   Ops::V* gl, const Ops::V* il, Ops::V* gr, const Ops::V* ir)
{
    Ops::V L = Ops::Load(left);
    Ops::V R = Ops::Load(right);
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g) {
        newest[g] = Ops::MulSub(k[g], older[g], newest[g]);
        L = Ops::MulAdd(newest[g], gl[g], L);
        gl[g] = Ops::Add(gl[g], il[g]);
        R = Ops::MulAdd(newest[g], gr[g], R);
        gr[g] = Ops::Add(gr[g], ir[g]);
    }
    Ops::Store(left, L);
    Ops::Store(right, R);
}

// G vectors of oscillators from entry `first` on, `valid` of them real (the rest of the last
// vector is neither read nor written), for one block. The four-lane path adds straight into the
// accumulator, in list order like the reference; the wider ones into the lanes' partial sums.
template <int G>
void RenderBatch(OscillatorLanes& s, OscillatorRecord* const* list, int first, int valid,
                 float (*acc)[8])
{
    constexpr int W = Ops::W;
    Ops::V k[G], y1[G], y2[G], gl[G], il[G], gr[G], ir[G];
    for (int g = 0; g < G; ++g) {
        const int i = first + g * W;
        const int n = valid - g * W < W ? valid - g * W : W;
        Ops::V next;
        Restart(Ops::LoadN(s.Frequency + i, n), Ops::LoadN(s.Phase + i, n), k[g], y1[g], y2[g],
                next);
        Ops::StoreN(s.Phase + i, next, n);
        gl[g] = Ops::LoadN(s.LeftGain + i, n);
        il[g] = Ops::LoadN(s.LeftIncrement + i, n);
        gr[g] = Ops::LoadN(s.RightGain + i, n);
        ir[g] = Ops::LoadN(s.RightIncrement + i, n);
    }
    // The records written back after the samples are fetched meanwhile.
    if (list != nullptr)
        for (int i = first; i < first + valid; ++i)
            __builtin_prefetch(list[i], 1);
    // Two samples per step, the recursion's two history vectors taking turns to hold the newest
    // sample, so that no register is copied.
    static_assert(kEngineBlockSize % 2 == 0);
    for (int n = 0; n < kEngineBlockSize; n += 2) {
        if constexpr (W == 4) {
            Sample<G>(acc[n], acc[n] + 4, k, y2, y1, gl, il, gr, ir);
            Sample<G>(acc[n + 1], acc[n + 1] + 4, k, y1, y2, gl, il, gr, ir);
        } else {
            Sample<G>(s.SumLeft[n], s.SumRight[n], k, y2, y1, gl, il, gr, ir);
            Sample<G>(s.SumLeft[n + 1], s.SumRight[n + 1], k, y1, y2, gl, il, gr, ir);
        }
    }
    for (int g = 0; g < G; ++g) {
        const int i = first + g * W;
        const int n = valid - g * W < W ? valid - g * W : W;
        Ops::StoreN(s.LeftGain + i, gl[g], n);
        Ops::StoreN(s.RightGain + i, gr[g], n);
    }
    if (list != nullptr) {
        for (int i = first; i < first + valid; ++i) {
            OscillatorRecord& r = *list[i];
            r.Phase = s.Phase[i];
            r.LeftGain = s.LeftGain[i];
            r.RightGain = s.RightGain[i];
        }
    }
}

void RenderLanes(OscillatorLanes& s, OscillatorRecord* const* list, int first, int count,
                 float (*acc)[8])
{
    constexpr int W = Ops::W;
    constexpr int step = kGroupBatch * W;
    if constexpr (W > 4) {
        const Ops::V zero = Ops::Set1(0.0f);
        for (int n = 0; n < kEngineBlockSize; ++n) {
            Ops::Store(s.SumLeft[n], zero);
            Ops::Store(s.SumRight[n], zero);
        }
    }
    int i = first;
    const int end = first + count;
    for (; end - i >= step; i += step)
        RenderBatch<kGroupBatch>(s, list, i, step, acc);
    const int rest = end - i;
    switch ((rest + W - 1) / W) {
    case 8:
        if constexpr (kGroupBatch >= 8)
            RenderBatch<8>(s, list, i, rest, acc);
        break;
    case 7:
        if constexpr (kGroupBatch >= 7)
            RenderBatch<7>(s, list, i, rest, acc);
        break;
    case 6:
        if constexpr (kGroupBatch >= 6)
            RenderBatch<6>(s, list, i, rest, acc);
        break;
    case 5:
        if constexpr (kGroupBatch >= 5)
            RenderBatch<5>(s, list, i, rest, acc);
        break;
    case 4:
        if constexpr (kGroupBatch >= 4)
            RenderBatch<4>(s, list, i, rest, acc);
        break;
    case 3:
        if constexpr (kGroupBatch >= 3)
            RenderBatch<3>(s, list, i, rest, acc);
        break;
    case 2:
        if constexpr (kGroupBatch >= 2)
            RenderBatch<2>(s, list, i, rest, acc);
        break;
    case 1:
        if constexpr (kGroupBatch >= 1)
            RenderBatch<1>(s, list, i, rest, acc);
        break;
    default: break;
    }
    if constexpr (W > 4) {
        for (int n = 0; n < kEngineBlockSize; ++n) {
            Ops::Fold(Ops::Load(s.SumLeft[n]), acc[n]);
            Ops::Fold(Ops::Load(s.SumRight[n]), acc[n] + 4);
        }
    }
}
