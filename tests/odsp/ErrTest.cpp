// Error classes: message formats, truncation, copies.
#include "odsp/Err.h"
#include "odsp/Processing.h"
#include "odsp/TopLevelProcessingConfig.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

class NamedProcessing : public ODSP::Processing
{
public:
    const char* GetClassName() const override { return "SMSAnalysis"; }
    bool Do() override { return true; }
    const ODSP::ProcessingConfig& GetConfig() const override { return mConfig; }

protected:
    bool ConcreteConfigure(const ODSP::ProcessingConfig&) override { return true; }

private:
    ODSP::TopLevelProcessingConfig mConfig;
};

TEST(Err, MessageFormatsAndFallbacks)
{
    // Each error class answers its formatted message, or "Unknown Error" without one.
    NamedProcessing p;
    struct Case
    {
        std::string got, want;
    } cases[] = {
        {ODSP::Err().what(), "Unknown Error"},
        {ODSP::Err(std::runtime_error("boom")).what(), "boom"},
        {ODSP::ErrProcessingObj("x", &p).what(), "Error in processing object SMSAnalysis: \nx"},
        {ODSP::ErrProcessingObj("x", nullptr).what(), "Processing Error: x"},
        {ODSP::UnavailableSoundFile(ODSP::ErrProcessingObj("gone", nullptr)).what(),
         "Processing Error: gone"},
        {ODSP::UnsupportedSoundFileFormat(std::runtime_error("fmt")).what(), "fmt"},
        {ODSP::UnsupportedSoundFileSampleEncoding(std::runtime_error("enc")).what(), "enc"},
        {ODSP::ErrSoundFileIO(std::runtime_error("io")).what(), "io"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(Err, LongMessageIsCutTo1023Characters)
{
    // A processing message longer than the buffer is cut, never overrun.
    const std::string longText(3000, 'a');
    ODSP::ErrProcessingObj e(longText.c_str(), nullptr);
    const std::string got = e.what();
    EXPECT_EQ(got.size(), 1023u);
    EXPECT_EQ(got.substr(0, 18), "Processing Error: ");
}

TEST(Err, CopiesOwnTheirText)
{
    // A copied error keeps its text after the original is gone; a plain Err made from a
    // subclass carries the same text.
    auto* original = new ODSP::ErrProcessingObj("x", nullptr);
    ODSP::Err copy(*original);
    ODSP::Err assigned;
    assigned = *original;
    delete original;
    EXPECT_STREQ(copy.what(), "Processing Error: x");
    EXPECT_STREQ(assigned.what(), "Processing Error: x");
    const auto& same = assigned; // assigned to itself through a second name
    assigned = same;
    EXPECT_STREQ(assigned.what(), "Processing Error: x");
}

TEST(Err, IllegalValueKeepsMessageApart)
{
    // IllegalValue holds its message in its own member; what() stays the library default.
    ODSP::IllegalValue e("Illegal literal for an Enum.");
    EXPECT_EQ(e.msg, "Illegal literal for an Enum.");
    EXPECT_STREQ(e.what(), std::exception().what());
}

} // namespace
