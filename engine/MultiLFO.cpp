// The partial LFO bank.
#include "engine/MultiLFO.h"

#include "engine/TLParameter.h"

#include <cstdint>
#include <cstring>

void CMultiLFO::Randomize(float baseRate, float rateSpread, float phaseSpread)
{
    Randomize(baseRate, rateSpread, phaseSpread, TLParameter.MsPerBlock());
}

void CMultiLFO::Randomize(float baseRate, float rateSpread, float phaseSpread, float msPerBlock)
{
    const float blockSeconds = msPerBlock * 0.001f;
    for (int i = 0; i < kCount; ++i) {
        const float r = static_cast<float>(mRandom.Next()) / static_cast<float>(kRandomMax);
        phase[i] = r * phaseSpread;
        rate[i] = blockSeconds * baseRate * (rateSpread * 4.0f * r + 1.0f);
    }
}

namespace {
// Four LFOs at a time on the compiler's own vectors, with selects in place of branches: the triangle's fold is taken at random per LFO, so a branch
// would be mispredicted half the time. The arithmetic is the scalar loop's, lane by lane.
typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t Mask __attribute__((vector_size(16)));
constexpr int kWidth = 4;

inline Lanes Select(Mask m, Lanes t, Lanes f)
{
    return reinterpret_cast<Lanes>((reinterpret_cast<Mask>(t) & m) |
                                   (reinterpret_cast<Mask>(f) & ~m));
}

inline Lanes Broadcast(float x)
{
    Lanes v;
    for (int i = 0; i < kWidth; ++i)
        v[i] = x;
    return v;
}
} // namespace

void CMultiLFO::Process(int n, float depth)
{
    if (depth > 1.0f)
        depth = 1.0f;
    else if (!(depth >= -1.0f)) // NaN lands on -1 like any value below the range
        depth = -1.0f;
    if (n > kCount)
        n = kCount;
    const Lanes one = Broadcast(1.0f);
    const Lanes half = Broadcast(0.5f);
    const Lanes four = Broadcast(4.0f);
    const Lanes d = Broadcast(depth);
    int i = 0;
#pragma GCC unroll 4
    for (; i + kWidth <= n; i += kWidth) {
        Lanes p, r;
        std::memcpy(&p, phase + i, sizeof(p));
        std::memcpy(&r, rate + i, sizeof(r));
        p = p + r;
        p = Select(p > one, p - one, p);
        std::memcpy(phase + i, &p, sizeof(p));
        const Lanes v = (Select(p > half, one - p, p) * four - one) * d;
        std::memcpy(value + i, &v, sizeof(v));
    }
    for (; i < n; ++i) {
        float p = phase[i] + rate[i];
        if (p > 1.0f)
            p -= 1.0f;
        phase[i] = p;
        value[i] = ((p > 0.5f ? 1.0f - p : p) * 4.0f - 1.0f) * depth;
    }
}
