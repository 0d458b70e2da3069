// One plug-in instance built and switched on as a host does, with shorthands for the editor and
// host calls the editor tests make.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/SpineTestHost.h"
#include "support/TestSynth.h"

// `synth` stays null when the instance could not be opened.
struct EditorInstance
{
    TestSynth rig;
    AEffect* effect = nullptr;
    CVSTSynth* synth = nullptr;

    EditorInstance()
    {
        if (!rig.Open(44100.0f, 512))
            return;
        effect = rig.Effect();
        synth = &rig.Synth();
    }
    EditorInstance(const EditorInstance&) = delete;
    EditorInstance& operator=(const EditorInstance&) = delete;

    CVSTEditor& Editor() { return *synth->GetEditorHost(); }
    bool Open() { return SpineTestHost::Dispatch(effect, effEditOpen) == 1; }
    void Close() { SpineTestHost::Dispatch(effect, effEditClose); }
    void Idle() { SpineTestHost::Dispatch(effect, effEditIdle); }
    void Render(int frames = 512) { rig.RenderBlock(frames); }
    std::string ProgramName() const { return rig.ProgramName(); }
    int Program() { return static_cast<int>(SpineTestHost::Dispatch(effect, effGetProgram)); }
    // A program change on channel 1, received with the next block.
    void SendProgramChange(int program)
    {
        rig.SendMidi({{0xC0, program, 0}});
        Render(128);
    }
    // Renders a block a millisecond, as a host's audio goes on, until the host reads the
    // program as current (a change waits in the MIDI queue while a program change mutes the
    // plug-in); false when ten seconds pass first (the program-change worker applies a change
    // within milliseconds).
    bool WaitForProgram(int program)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Program() != program) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Render(128);
        }
        return true;
    }
};
