// Tells the host of the parameter changes it did not make itself: every host parameter that the
// editor or a synth command changed reaches the host as one gesture (begin edit, automate, end
// edit), so the host's stored values and automation lanes follow the sound.
//
// Threads: Enter, Leave, Told and ProgramLoaded on the user-interface thread; Known may come from
// any thread (the host's parameter writes, the MIDI controllers on the audio thread). The known
// values are atomics, so a write the host made while an editor action ran is not sent back to it
// as the editor's.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/ParamNames.h"

class CVSTSynth;

class CHostChangeReport
{
public:
    static constexpr int kHostParams = kParamHostCount;

    explicit CHostChangeReport(CVSTSynth& synth) : mSynth(synth) { }

    // An editor action begins: the outermost one notes every host value as the host knows it.
    void Enter();
    // The outermost action ends: each host value that differs from the noted one is told as its
    // own gesture, unless a program was loaded meanwhile (the host learns of loads on its own).
    void Leave();
    // The host's value of the parameter is what it now reads (the host wrote it, or was told).
    void Known(int index, float value);
    // The value was just told to the host.
    void Told(int index);
    void ProgramLoaded() { mProgramLoaded = 1; }
    bool IsInside() const { return mDepth > 0; }

    // Enter and Leave around a scope.
    class Scope
    {
    public:
        explicit Scope(CHostChangeReport& report) : mReport(report) { mReport.Enter(); }
        ~Scope() { mReport.Leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CHostChangeReport& mReport;
    };

private:
    CVSTSynth& mSynth;
    int32_t mDepth = 0;
    uint8_t mProgramLoaded = 0;
    std::atomic<float> mKnown[kHostParams] = {};
};
