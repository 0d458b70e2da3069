// The tuning files of the data folder: Scala scales and cents tables read into the key table when
// a MIDI handler is built, malformed files leaving equal temperament, and the table reaching the
// pitch of a started voice.
#include <cmath>

#include "LearnFiles.h"
#include "engine/ParamNames.h"

using namespace learntest;

namespace {
constexpr double kSemitone = 1.0 / 192.0;

double EqualTempered(int key)
{
    return (key - 69) * kSemitone;
}

class TuningFiles : public ::testing::Test
{
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        FreshProcess();
        Remove(DataPath("Tuning\\part1.scl"));
        Remove(DataPath("Tuning\\part1.tun"));
    }
    static void Write(const char* stored, const std::string& text)
    {
        WriteText(DataPath(stored), text);
    }
    static void ExpectEqualTemperament(const CTuning& tuning, const std::string& what)
    {
        for (int k = 0; k < 128; ++k)
            EXPECT_NEAR(tuning.GetPitch(k), EqualTempered(k), 1e-6) << what << " key " << k;
    }
};

// Twelve degrees 100.0 ... 1200.0 cents.
std::string EqualScale(const std::string& lineEnd = "\n")
{
    std::string s = "! equal.scl" + lineEnd + "!" + lineEnd + "Twelve equal steps" + lineEnd +
                    " 12" + lineEnd + "!" + lineEnd;
    for (int d = 1; d <= 12; ++d)
        s += " " + std::to_string(d * 100) + ".0" + lineEnd;
    return s;
}
} // namespace

// Without tuning files the table is equal temperament and not loaded.
TEST_F(TuningFiles, NoFilesLeaveEqualTemperament)
{
    Handler handler;
    EXPECT_FALSE(handler.midi->GetTuning().IsLoaded());
    ExpectEqualTemperament(handler.midi->GetTuning(), "no files");
}

// Scales that describe equal temperament in different spellings give the equal-tempered table,
// loaded; line ends with a carriage return read the same.
TEST_F(TuningFiles, EqualScalesGiveEqualTemperament)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    std::string ratios = "!\n12 tone\n12\n";
    for (int d = 1; d <= 11; ++d)
        ratios += std::to_string(static_cast<int>(std::lround(std::pow(2.0, d / 12.0) * 1e6))) +
                  "/1000000\n";
    ratios += "2\n";
    const Case cases[] = {
        {"cents", EqualScale()},
        {"cents, CR LF", EqualScale("\r\n")},
        {"ratios, period as whole number", ratios},
        {"text before the first comment", "junk line\n\n" + EqualScale()},
    };
    for (const Case& c : cases) {
        Clear();
        Write("Tuning\\part1.scl", c.text);
        Handler handler;
        EXPECT_TRUE(handler.midi->GetTuning().IsLoaded()) << c.name;
        for (int k = 0; k < 128; ++k)
            EXPECT_NEAR(handler.midi->GetTuning().GetPitch(k), EqualTempered(k), 2e-6)
                << c.name << " key " << k;
    }
}

// Degrees by ratio, by whole number and in cents; the octave repeats every count keys from middle
// C whatever the last degree says; comment lines between degrees are skipped.
TEST_F(TuningFiles, ScalaDegreesAndPeriod)
{
    Write("Tuning\\part1.scl",
          "! fifths\nfifth and octave\n 3\n! comment\n 3/2\n1/0\nnonsense\n 2\n 701.955 cents\n");
    Handler handler;
    const CTuning& t = handler.midi->GetTuning();
    ASSERT_TRUE(t.IsLoaded());
    const double c60 = -0.0468749999997;
    const double fifth = std::log(1.5) / (std::log(2.0) * 16.0);
    const struct
    {
        int key;
        double pitch;
    } expected[] = {
        {60, c60},          {61, c60 + fifth},          {62, c60 + 0.0625},
        {63, c60 + 0.0625}, {64, c60 + 0.0625 + fifth}, {59, c60 - 0.0625 + 0.0625},
        {57, c60 - 0.0625}, {0, c60 - 20 * 0.0625},     {127, c60 + 22 * 0.0625 + fifth},
    };
    for (const auto& e : expected)
        EXPECT_NEAR(t.GetPitch(e.key), e.pitch, 1e-6) << "key " << e.key;

    // One degree: every key is an octave above the one below, whatever the degree says.
    Clear();
    Write("Tuning\\part1.scl", "!\none step\n1\n100.0\n");
    Handler single;
    ASSERT_TRUE(single.midi->GetTuning().IsLoaded());
    for (int k : {0, 59, 60, 61, 69})
        EXPECT_NEAR(single.midi->GetTuning().GetPitch(k), c60 + (k - 60) * 0.0625, 1e-5)
            << "key " << k;
}

// A cents table: 6900 cents puts A4 at 0, 6800 one semitone lower; keys it does not list keep
// equal temperament; key 128, malformed and negative keys are ignored. The kind is decided by the
// first marked line, not by the file name.
TEST_F(TuningFiles, CentsTableSetsTheKeysItLists)
{
    for (const char* stored : {"Tuning\\part1.tun", "Tuning\\part1.scl"}) {
        Clear();
        Write(stored, "header\n; cents\nnote 69=6900\r\nnote 70=6800\nnote 128=100\nnote "
                      "-1=5\nnote 71\nnote 72=x\n"
                      "note 60=nan\nnote 61=inf\n");
        Handler handler;
        const CTuning& t = handler.midi->GetTuning();
        EXPECT_TRUE(t.IsLoaded()) << stored;
        EXPECT_NEAR(t.GetPitch(69), 0.0, 1e-7) << stored;
        EXPECT_NEAR(t.GetPitch(70), -kSemitone, 1e-7) << stored;
        for (int k : {0, 60, 61, 71, 72, 127})
            EXPECT_NEAR(t.GetPitch(k), EqualTempered(k), 1e-7) << stored << " key " << k;
    }
}

// A cents table read after the scale overrides the keys it lists and keeps the scale's others.
TEST_F(TuningFiles, CentsTableOverridesTheScale)
{
    Write("Tuning\\part1.scl", "!\nwhole tones\n6\n200.0\n400.0\n600.0\n800.0\n1000.0\n1200.0\n");
    Write("Tuning\\part1.tun", ";\nnote 60=1234.5\n");
    Handler handler;
    const CTuning& t = handler.midi->GetTuning();
    EXPECT_NEAR(t.GetPitch(60), (1234.5 - 6000.0) * 5.2083333333e-5 - 0.0468749999997, 1e-6);
    EXPECT_NEAR(t.GetPitch(61), -0.0468749999997 + 2 * kSemitone, 1e-6);
    EXPECT_NEAR(t.GetPitch(66), -0.0468749999997 + 0.0625, 1e-6);
}

// Malformed files of both kinds leave equal temperament, not loaded: note counts outside 1..128 or
// not a number, ratios that are not positive, fewer degree lines than the count, files without a
// marked line, empty files, a cents table without a usable line.
TEST_F(TuningFiles, MalformedFilesLeaveEqualTemperament)
{
    std::string tooMany = "!\nhuge\n129\n";
    for (int d = 1; d <= 129; ++d)
        tooMany += std::to_string(d) + ".0\n";
    std::string longLines = "!\n" + std::string(1000, 'x') + "\n" + std::string(600, '7') + "\n";
    const struct
    {
        const char* name;
        const char* stored;
        std::string text;
    } cases[] = {
        {"count 0", "Tuning\\part1.scl", "!\nzero\n0\n100.0\n"},
        {"count negative", "Tuning\\part1.scl", "!\nnegative\n-3\n100.0\n"},
        {"count 129", "Tuning\\part1.scl", tooMany},
        {"count not a number", "Tuning\\part1.scl", "!\nwords\ntwelve\n100.0\n"},
        {"zero numerator", "Tuning\\part1.scl", "!\nzero ratio\n2\n0/1\n2/1\n"},
        {"negative numerator", "Tuning\\part1.scl", "!\nnegative ratio\n2\n-3/2\n2/1\n"},
        {"zero whole number", "Tuning\\part1.scl", "!\nzero\n2\n3/2\n0\n"},
        {"negative whole number", "Tuning\\part1.scl", "!\nnegative\n2\n-2\n2\n"},
        {"fewer degree lines", "Tuning\\part1.scl", "!\nshort\n12\n100.0\n200.0\n"},
        {"only skipped degree lines", "Tuning\\part1.scl", "!\nskipped\n2\n3/0\nabc\n3/-1\n"},
        {"no description", "Tuning\\part1.scl", "!\n! only comments\n"},
        {"no count", "Tuning\\part1.scl", "!\ndescription only\n"},
        {"no marked line", "Tuning\\part1.scl", "12\n100.0\n"},
        {"empty", "Tuning\\part1.scl", ""},
        {"long lines", "Tuning\\part1.scl", longLines},
        {"binary", "Tuning\\part1.scl", std::string("!\n\0\xff\x01\n\x80\n", 8)},
        {"cents table, no marked line", "Tuning\\part1.tun", "note 69=6800\n"},
        {"cents table, nothing usable", "Tuning\\part1.tun",
         ";\nnote 128=1\nnote=5\nnote 69 6800\n"},
    };
    for (const auto& c : cases) {
        Clear();
        Write(c.stored, c.text);
        Handler handler;
        EXPECT_FALSE(handler.midi->GetTuning().IsLoaded()) << c.name;
        ExpectEqualTemperament(handler.midi->GetTuning(), c.name);
    }
}

// 128 degrees are the most a scale may have; every key then takes one degree.
TEST_F(TuningFiles, ScaleOf128Degrees)
{
    std::string text = "!\nfine\n128\n";
    for (int d = 1; d <= 128; ++d)
        text += std::to_string(d * 10) + ".0\n";
    Write("Tuning\\part1.scl", text);
    Handler handler;
    const CTuning& t = handler.midi->GetTuning();
    ASSERT_TRUE(t.IsLoaded());
    for (int k = 0; k < 128; ++k) {
        const int offset = k - 60;
        const double expected = offset < 0 ? -0.0625 + (offset + 128) * 10 * 5.2083333333e-5
                                           : offset * 10 * 5.2083333333e-5;
        EXPECT_NEAR(t.GetPitch(k), expected - 0.0468749999997, 1e-6) << k;
    }
}

// Tuning names that would leave the tuning folder read nothing.
TEST_F(TuningFiles, NamesOutsideTheFolderReadNothing)
{
    Write("outside.tun", ";\nnote 69=6800\n");
    Handler handler;
    for (const char* name :
         {"..\\outside.tun", "../outside.tun", "/etc/passwd", "C:\\outside.tun"}) {
        handler.midi->LoadTuning(0, name);
        EXPECT_FALSE(handler.midi->GetTuning().IsLoaded()) << name;
    }
    Remove(DataPath("outside.tun"));
}

// A started voice takes its pitch from the loaded table.
TEST_F(TuningFiles, VoiceTakesThePitchOfTheTable)
{
    Write("Tuning\\part1.tun", ";\nnote 69=6800\n");
    Plugin plugin;
    ASSERT_TRUE(plugin.IsOpen());
    CEngineData& d = plugin.Engine().Data;
    d.VoiceCount = 4;
    d.MixValues[0][kMixVoices].i = 4;
    for (int v = 0; v < 4; ++v)
        d.VoicePart[v] = 0;
    for (int key : {69, 70}) {
        plugin.Note(key);
        bool found = false;
        for (int v = 0; v < 4; ++v)
            if (d.Voices[v].KeyHeld == 1 && d.Voices[v].Key == key) {
                found = true;
                EXPECT_NEAR(d.Voices[v].NotePitch, key == 69 ? -kSemitone : EqualTempered(key),
                            1e-6)
                    << key;
            }
        EXPECT_TRUE(found) << key;
    }
}
