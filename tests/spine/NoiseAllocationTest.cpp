// The plug-in's audio path allocates nothing with the residual noise sounding: many host blocks
// of a chord on a noise program (the inverse transform of every voice's noise runs each hop), with
// every allocator of the process counted, FFTW's inside its execute included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/alloc/AllocationCounter.h"
#include "host/VstHost.h"
#include "plugin/VSTSynth.h"
#include "support/AudioMeasure.h"
#include "support/BuiltData.h"
#include "support/TempDataFolder.h"
#include "support/TestSynth.h"

TEST(NoAllocation, NoiseProgramRendersWithoutAllocating)
{
    TempDataFolder folder;
    std::string error;
    ASSERT_TRUE(InstallBuiltData(folder.DataFolder(), error)) << error;
    CVstHost host;
    ASSERT_TRUE(TestSynth::OpenIn(host, error)) << error;
    for (int program : {72, 112}) // "Wind", "Noise Hit": mostly residual noise
    {
        host.SetProgram(program);
        for (int key : {48, 55, 60, 64, 67, 72})
            host.SendMidiNow(0x90, static_cast<uint8_t>(key), 110);
        std::vector<float> left, right;
        host.Render(4096, {512}, left, right); // voices started, buffers warm
        left.reserve(1 << 16);
        right.reserve(1 << 16);
        left.clear();
        right.clear();
        std::vector<float> outL(512), outR(512);
        float* outputs[2] = {outL.data(), outR.data()};
        double energy = 0.0;
        ScopedAllocationCount count;
        for (int b = 0; b < 64; ++b) {
            host.Process(outputs, 512);
            for (float s : outL)
                energy += static_cast<double>(s) * s;
        }
        EXPECT_EQ(count.Stop(), 0u) << "program " << program;
        EXPECT_GT(energy, 1e-3) << "program " << program << " sounds";
        host.Suspend();
        host.Resume();
    }
    host.Close();
}
