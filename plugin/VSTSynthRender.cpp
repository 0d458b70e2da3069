// The render loop: host blocks of any size served from whole engine blocks through a FIFO.
#include <cmath>
#include <cstring>

#include "engine/Arpeggiator.h"
#include "engine/MIDI.h"
#include "platform/FloatMode.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"

namespace {
// PPQ position, tempo, bar start, time signature and the transport-playing bit.
constexpr VstInt32 kTimeFilter = 0x2E02;
// Below this the muted fade is inaudible; the held frame is dropped so the output becomes exact
// silence instead of settling at held x 1e-9 / 0.03.
constexpr float kFadeFloor = 1e-6f;

// Frames of an interleaved buffer into the two output channels.
void Deinterleave(const float* src, float* left, float* right, int frames)
{
    for (int f = 0; f < frames; ++f) {
        left[f] = src[2 * f];
        right[f] = src[2 * f + 1];
    }
}
} // namespace

void CVSTSynth::renderBlock(float** /*inputs*/, float** outputs, VstInt32 sampleFrames)
{
    uint8_t expected = 0;
    if (!m_renderRunning.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        return; // a second render call while one runs writes and renders nothing
    MarkAudioThread();
    // Denormal numbers at the far end of decaying tails cost many cycles each: the block runs with
    // them flushed to zero, and the host's own mode is restored on return.
    const ScopedFlushDenormals flush;

    const bool measure = m_hostKind == kHostSteinberg || m_hostKind == kHostEmagic;
    if (measure)
        m_perfMeter.BeginBlock();

    m_timeInfo = getTimeInfo(kTimeFilter);
    if (m_timeInfo != nullptr)
        ApplyTimeInfo(m_timeInfo);

    // A block of 0 or fewer frames renders and writes nothing (its time information is applied
    // above). Outputs the host did not give are not written either.
    if (sampleFrames > 0 && outputs != nullptr && outputs[0] != nullptr && outputs[1] != nullptr) {
        // Blocks longer than the FIFO are served in pieces, each within its bound.
        float* left = outputs[0];
        float* right = outputs[1];
        int remaining = sampleFrames;
        while (remaining > 0) {
            const int n = remaining < kMaxRenderFrames ? remaining : kMaxRenderFrames;
            ServeHostBlock(left, right, n);
            left += n;
            right += n;
            remaining -= n;
        }
    }

    if (measure)
        m_perfMeter.EndBlock();
    m_renderRunning.store(0, std::memory_order_release);
}

void CVSTSynth::ApplyTimeInfo(const VstTimeInfo* info)
{
    if (m_midi != nullptr)
        m_midi->ClearNoHostTransport();
    if (m_arpeggiator != nullptr) {
        m_arpeggiator->SetHostPosition(info->ppqPos);
        m_arpeggiator->SetTempo(static_cast<float>(info->tempo));
    }
    if (m_midi != nullptr) {
        // One clock tick (96 per quarter note) in samples: the rate x 60 in single precision,
        // the division in double. A tempo of 0 gives 0, which the handler ignores.
        const float numerator = static_cast<float>(m_engine.TLParameter.SampleRate()) * 60.0f;
        const double denominator = info->tempo * 96.0;
        const double ticks =
            denominator != 0.0 ? static_cast<double>(numerator) / denominator : 0.0;
        m_midi->SetTempo(static_cast<float>(ticks));
    }
    if (m_arpeggiator != nullptr && (info->flags & kVstTransportChanged) != 0) {
        if ((info->flags & kVstTransportPlaying) != 0)
            m_arpeggiator->Start();
        else
            m_arpeggiator->Stop();
    }
}

// One piece of a host block, 1..kMaxRenderFrames frames.
void CVSTSynth::ServeHostBlock(float* left, float* right, int n)
{
    m_carryAtStart = m_carryCount;
    if (n < m_carryCount) {
        // Served wholly from the carry; the rest moves to the start of the carry buffer.
        Deinterleave(m_carry, left, right, n);
        m_carryCount -= n;
        std::memmove(m_carry, m_carry + 2 * n, sizeof(float) * 2 * m_carryCount);
        return;
    }

    const int d = n - m_carryCount;
    const int r = d % kEngineBlockSize;
    const int newCarry = r > 0 ? kEngineBlockSize - r : 0;
    const int m = d + newCarry;
    renderEngineBlocks(m);

    Deinterleave(m_carry, left, right, m_carryAtStart);
    Deinterleave(m_fifo, left + m_carryAtStart, right + m_carryAtStart, n - m_carryAtStart);
    std::memcpy(m_carry, m_fifo + 2 * (n - m_carryAtStart), sizeof(float) * 2 * newCarry);
    m_carryCount = newCarry;
}

void CVSTSynth::renderEngineBlocks(int m)
{
    m_renderSequence.fetch_add(1, std::memory_order_seq_cst);
    const int blocks = m / kEngineBlockSize;

    if (m_muted.load(std::memory_order_seq_cst) != 0) {
        // The held frame under a gain that decays by 0.97 per frame; the block counter still
        // advances so that queued MIDI events keep their timing.
        if (!m_fadeRunning) {
            m_fadeRunning = true;
            m_fadeGain = 1.0f;
        }
        for (int f = 0; f < m; ++f) {
            m_fifo[2 * f] = m_heldFrame[0] * m_fadeGain;
            m_fifo[2 * f + 1] = m_heldFrame[1] * m_fadeGain;
            m_fadeGain = m_fadeGain * 0.97f + 0.000000001f;
        }
        if (m_fadeGain < kFadeFloor)
            m_heldFrame[0] = m_heldFrame[1] = 0.0f;
        m_engine.Data.BlockCounter = static_cast<int32_t>(
            static_cast<uint32_t>(m_engine.Data.BlockCounter) + static_cast<uint32_t>(blocks));
    } else {
        m_fadeRunning = false;
        for (int b = 0; b < blocks; ++b) {
            m_engine.EnterAudioBlock();
            TakePendingValues();
            if (m_arpeggiator != nullptr)
                m_arpeggiator->Process();
            if (m_midi != nullptr)
                m_midi->DispatchEvents();
            m_engine.ControlUpdate();
            m_engine.Render(m_fifo + 2 * kEngineBlockSize * b);
            m_engine.LeaveAudioBlock();
        }
        if (m > 0) {
            // Muting fades out from the last rendered frame instead of cutting it.
            m_heldFrame[0] = m_fifo[2 * (m - 1)];
            m_heldFrame[1] = m_fifo[2 * (m - 1) + 1];
        }
    }

    if (m_editorHost != nullptr)
        m_editorHost->GetWaveRecorder().WriteBlock(m_fifo, m);
    m_renderSequence.fetch_add(1, std::memory_order_seq_cst);
}
