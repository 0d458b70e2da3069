// The pen tools of the resynthesis view over a data set: strokes, segment geometry, brushes and
// ramps.
//
// User-interface thread only. Owned by the data set it edits; cells change in place while voices
// may read them.
#pragma once

#include <array>
#include <cstdint>

class CResynator;

// The pen's settings, passed with every stroke call: time radius (s), frequency radius (Hz),
// amount (-1..1) and two values that are kept and not used.
struct PenToolSettings
{
    float timeRadius = 0.08f;
    float frequencyRadius = 500.0f;
    float amount = 0.2f;
    float reserved[2] = {};
};

// The pen's five switches; flag 1 not 0 selects the brushes' add mode (else set mode). The
// others are kept and not used.
struct PenToolFlags
{
    std::uint8_t flag[5] = {};
};

class CResynatorPen
{
public:
    explicit CResynatorPen(CResynator& set);
    CResynatorPen(const CResynatorPen&) = delete;
    CResynatorPen& operator=(const CResynatorPen&) = delete;

    // A stroke is BeginStroke, any number of ContinueStroke and one EndStroke, at times in seconds
    // and frequencies in Hz (layer and tool codes as CResynator names them). The first pen-down
    // after a load writes an undo snapshot.
    void BeginStroke(int layer, int tool, float time, float frequency,
                     const PenToolSettings& settings, const PenToolFlags& flags);
    void ContinueStroke(int layer, int tool, float time, float frequency,
                        const PenToolSettings& settings, const PenToolFlags& flags);
    void EndStroke(int layer, int tool, float time, float frequency,
                   const PenToolSettings& settings, const PenToolFlags& flags);
    // One tool pass over the current segment at a stroke phase (0 first move, 1 later moves,
    // 2 pen-up). wholeRange: 0 for tool 1, 1 for tool 2.
    void ApplyBrush(int layer, int phase, int wholeRange);
    void ApplyTimeRamp(int layer, int phase);
    void ApplyCrossRamp(int layer, int phase);

    // The pen's working state, kept between strokes.
    struct PenStroke
    {
        std::int32_t phase = 2; // 0 after pen-down, 1 after the first move, 2 after pen-up
        float startFrequency = 0.0f, previousFrequency = 0.0f, currentFrequency = 0.0f;
        float startTime = 0.0f, previousTime = 0.0f, currentTime = 0.0f;
        float settings[5] = {};
        float flags[5] = {};
        std::uint8_t direction = 1; // 1 when the current time is later than the previous one
        float segmentStartTime = 0.0f, segmentEndTime = 0.0f;
        float segmentStartFrequency = 0.0f, segmentEndFrequency = 0.0f;
        std::int32_t beforePhase = 0, afterPhase = 0;
        std::int32_t firstFrame = 0, lastFrame = -1;
        std::int32_t firstInterior = 0, lastInterior = -1;
        float centreFrequency = 0.0f, runningTime = 0.0f;
        float frequencyStep = 0.0f, timeStep = 0.0f;
    };
    const PenStroke& GetStroke() const { return mStroke; }

private:
    void StoreStrokeInput(float time, float frequency, const PenToolSettings& settings,
                          const PenToolFlags& flags);
    void RunTool(int layer, int tool, int phase);
    // One tool's three layer variants, in layer order: partials, residual, pan.
    template <typename... Args> using LayerEdits = std::array<void (CResynatorPen::*)(Args...), 3>;
    template <typename... Args>
    void EditLayer(int layer, const LayerEdits<Args...>& edits, Args... args);
    bool PrepareSegment();
    bool TakesPart(std::int32_t frame, int phase) const;
    bool InBand(double frequency, double centre) const;
    double BrushWeight(std::int32_t frame, double frequency, double centre, double running,
                       bool pan) const;
    void BrushLevel(int phase, int wholeRange);
    void BrushResidual(int phase, int wholeRange);
    void BrushPan(int phase, int wholeRange);
    void BrushPartialCells(int phase, int wholeRange, float* layer, bool pan);
    void TimeRampPitch(int phase);
    void TimeRampResidual(int phase);
    void TimeRampPan(int phase);
    void CrossRampLevel(int phase);
    void CrossRampResidual(int phase);
    void CrossRampPan(int phase);
    void RampPartialCellsAlongStroke(int phase, float* layer, bool clampToPan);
    template <typename Frequency, typename Read, typename Store>
    void RampRowAlongStroke(int phase, Frequency&& frequency, Read&& read, Store&& store);

    CResynator& mSet;
    PenStroke mStroke;
};
