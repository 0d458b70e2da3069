// The partial LFO bank.
#include "engine/MultiLFO.h"

#include "engine/TLParameter.h"

void CMultiLFO::Randomize(float baseRate, float rateSpread, float phaseSpread)
{
    const float blockSeconds = TLParameter.MsPerBlock() * 0.001f;
    for (int i = 0; i < kCount; ++i)
    {
        const float r = static_cast<float>(m_random.Next()) / static_cast<float>(kRandomMax);
        phase[i] = r * phaseSpread;
        rate[i] = blockSeconds * baseRate * (rateSpread * 4.0f * r + 1.0f);
    }
}

void CMultiLFO::Process(int n, float depth)
{
    if (depth > 1.0f)
        depth = 1.0f;
    else if (!(depth >= -1.0f))   // NaN lands on -1 like any value below the range
        depth = -1.0f;
    if (n > kCount)
        n = kCount;
    for (int i = 0; i < n; ++i)
    {
        float p = phase[i] + rate[i];
        if (p > 1.0f)
            p -= 1.0f;
        phase[i] = p;
        value[i] = ((p > 0.5f ? 1.0f - p : p) * 4.0f - 1.0f) * depth;
    }
}
