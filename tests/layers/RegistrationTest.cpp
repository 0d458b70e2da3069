// The framework's factory holds the analysis library's processings in a program that refers to
// none of their classes: the analysis library's registrations are linked into every program.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "odsp/Processing.h"
#include "odsp/ProcessingFactory.h"

using namespace ODSP;

TEST(Registrations, EveryProgramHoldsTheTenProcessings)
{
    const std::vector<std::string> expected = {"AudioAdder",
                                               "AudioMultiplier",
                                               "FFT_rfftw",
                                               "IFFT_rfftw",
                                               "MonoAudioFileReader",
                                               "MonoAudioFileWriter",
                                               "MultiChannelAudioFileReader",
                                               "MultiChannelAudioFileWriter",
                                               "SMSAnalysisCore",
                                               "SMSSynthesis"};
    EXPECT_EQ(ProcessingFactory::Instance().GetIdentifiers(), expected);
    for (const std::string& id : expected) {
        std::unique_ptr<Processing> made(ProcessingFactory::Instance().Create(id));
        ASSERT_NE(made, nullptr) << id;
        EXPECT_EQ(std::string(made->GetClassName()), id);
    }
}
