// The stored form of framework values through an in-memory tree storage.
#include "odsp/AudioFileConfig.h"
#include "odsp/BinaryAudioOpConfig.h"
#include "odsp/Frame.h"
#include "odsp/Segment.h"
#include "odsp/SpecAdder2Config.h"
#include "odsp/SpecSubstracter2Config.h"
#include "odsp/SMSAnalysisConfig.h"
#include "odsp/TopLevelProcessingConfig.h"

#include "MemoryStorage.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ODSP;

// The storage is rewound between the write and the read, so the read starts at the beginning of
// what was just written.
template <class T> void WriteThenRead(const T& source, T& target, MemoryStorage& storage)
{
    source.WriteTo(storage);
    storage.Rewind();
    target.ReadFrom(storage);
}

TEST(StoredForm, AudioWritesItsThreeAttributes)
{
    // An Audio of 44100 Hz at time 0 with samples 0.5, -0.5 writes three child elements.
    Audio a;
    // Only the buffer is set. Sample rate and begin time keep their defaults of 44100 and 0.
    a.SetSize(2);
    a.GetBuffer()[0] = 0.5f;
    a.GetBuffer()[1] = -0.5f;
    MemoryStorage s;
    a.WriteTo(s);
    // Children appear in attribute order: SampleRate, then BeginTime, then Buffer.
    EXPECT_EQ(s.root.ChildNames(), (std::vector<std::string>{"SampleRate", "BeginTime", "Buffer"}));
    EXPECT_EQ(s.root.Child("SampleRate")->text, "44100");
    EXPECT_EQ(s.root.Child("BeginTime")->text, "0");
    const MemoryNode* buffer = s.root.Child("Buffer");
    // The buffer stores its length in a size attribute and its samples as blank-separated text.
    ASSERT_NE(buffer->Attribute("size"), nullptr);
    EXPECT_EQ(*buffer->Attribute("size"), "2");
    EXPECT_EQ(buffer->text, "0.5 -0.5");

    // A default Audio reads the three children back and takes the stored length of 2.
    Audio back;
    s.Rewind();
    back.ReadAttributes(s); // answers whether the last layout update changed anything
    EXPECT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back.GetBuffer()[1], -0.5f);
    EXPECT_EQ(back.GetSampleRate(), 44100.0f);
}

TEST(StoredForm, MarkedAndAbsentAttributesAreNotWritten)
{
    // Only attributes present without marks are written; an empty record writes nothing.
    Frame f;
    f.AddSpectrum();    // add mark only
    f.RemoveDuration(); // removal mark
    MemoryStorage s;
    // Duration is skipped because of its removal mark, and Spectrum because it is only marked for
    // addition. That leaves CenterTime as the one attribute present without a mark.
    f.WriteTo(s);
    EXPECT_EQ(s.root.ChildNames(), (std::vector<std::string>{"CenterTime"}));
    // None of these configurations has any attribute present. Each is owned by the unique_ptr on
    // the next line and deleted at the end of its iteration.
    for (auto* empty : std::initializer_list<DynamicType*>{
             new BinaryAudioOpConfig, new SpecAdder2Config, new SpecSubstracter2Config,
             new TopLevelProcessingConfig}) {
        std::unique_ptr<DynamicType> owned(empty);
        MemoryStorage t;
        owned->WriteTo(t);
        EXPECT_TRUE(t.root.children.empty());
        t.Rewind();
        owned->ReadFrom(t);
        EXPECT_EQ(owned->GetPresentCount(), 0);
    }
}

TEST(StoredForm, PartialReadsLeaveOnlySuppliedAttributes)
{
    // A record read back holds exactly what the storage supplied, nested records too.
    MemoryStorage s;
    // The storage holds only a SampleRate child. Reading it drops BeginTime and Buffer, even
    // though SetSize had given the buffer four samples.
    s.root.children.push_back(MemoryNode{"SampleRate", {}, "22050", {}, 0, {}});
    Audio a;
    a.SetSize(4);
    a.ReadFrom(s);
    EXPECT_TRUE(a.HasSampleRate());
    EXPECT_EQ(a.GetSampleRate(), 22050.0f);
    EXPECT_FALSE(a.HasBeginTime());
    EXPECT_FALSE(a.HasBuffer());

    MemoryStorage t;
    // A nested Spectrum node carries only Scale "Log" and prSize "9". The frame loses CenterTime,
    // and the spectrum keeps exactly those 2 attributes, so its default magnitude buffer and
    // spectral range are gone.
    MemoryNode spectrum{"Spectrum", {}, {}, {}, 0, {}};
    spectrum.children.push_back(MemoryNode{"Scale", {}, "Log", {}, 0, {}});
    spectrum.children.push_back(MemoryNode{"prSize", {}, "9", {}, 0, {}});
    t.root.children.push_back(spectrum);
    Frame f;
    f.ReadFrom(t);
    EXPECT_FALSE(f.HasCenterTime());
    ASSERT_TRUE(f.HasSpectrum());
    const Spectrum& sp = f.GetSpectrum();
    EXPECT_EQ(sp.GetScale().GetValue(), EScale::eLog);
    EXPECT_EQ(sp.GetprSize(), 9);
    EXPECT_EQ(sp.GetPresentCount(), 2);
    EXPECT_FALSE(sp.HasMagBuffer());
    EXPECT_FALSE(sp.HasSpectralRange());
}

TEST(StoredForm, RecordsRoundTripDeeply)
{
    // Nested configurations, enumerations, flags, texts and lists read back equal.
    SMSAnalysisConfig c;
    // Values are changed from their defaults at three nesting depths, so a read that fell back to
    // defaults would be caught.
    c.GetSinSpectralAnalysis().GetWindowGenerator().GetType().SetValue(
        EWindowType::eBlackmanHarris92);
    c.GetSinSpectralAnalysis().GetWindowGenerator().SetSize(2049);
    c.GetPeakDetect().SetMagThreshold(-60);
    c.SetprSamplingRate(48000);
    MemoryStorage s;
    SMSAnalysisConfig back;
    WriteThenRead(c, back, s);
    EXPECT_EQ(back.GetSinSpectralAnalysis().GetWindowGenerator().GetType().GetValue(),
              EWindowType::eBlackmanHarris92);
    EXPECT_EQ(back.GetSinSpectralAnalysis().GetWindowGenerator().GetSize(), 2049);
    EXPECT_EQ(back.GetPeakDetect().GetMagThreshold(), -60.0f);
    EXPECT_EQ(back.GetprSamplingRate(), 48000);

    // Id is optional, so it is added and the layout updated before SetId can store a value.
    Segment seg;
    seg.AddId();
    seg.UpdateLayout();
    seg.SetId("two words");
    seg.SetBeginTime(1234.5678);
    for (int i = 0; i < 2; ++i) {
        Frame f;
        f.SetCenterTime(static_cast<float>(i) + 0.25f);
        seg.AddFrame(f);
    }
    MemoryStorage t;
    seg.WriteTo(t);
    const MemoryNode* frames = t.root.Child("prFramesArray");
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->ChildNames(), (std::vector<std::string>{"Frame", "Frame"}));
    // BeginTime is written with six significant digits, so 1234.5678 becomes "1234.57". That
    // rounded value is what reads back below.
    EXPECT_EQ(t.root.Child("BeginTime")->text, "1234.57");
    Segment segBack;
    t.Rewind();
    segBack.ReadFrom(t);
    // The id text is read as one blank-delimited word, so "two words" comes back as "two".
    EXPECT_EQ(segBack.GetId(), "two");
    EXPECT_EQ(segBack.GetBeginTime(), 1234.57);
    ASSERT_EQ(segBack.GetFrameCount(), 2);
    EXPECT_EQ(segBack.GetFrame(1).GetCenterTime(), 1.25f);

    // Reading the list into one that holds a frame already appends.
    List<Frame> list;
    list.Append(Frame());
    t.Rewind();
    MemoryStorage u;
    seg.GetprFramesArray().WriteTo(u);
    u.Rewind();
    list.ReadFrom(u);
    EXPECT_EQ(list.Size(), 3);
    // An empty list writes no children, and reading that storage adds nothing to the three frames.
    List<Frame> empty;
    MemoryStorage v;
    empty.WriteTo(v);
    EXPECT_TRUE(v.root.children.empty());
    v.Rewind();
    list.ReadFrom(v);
    EXPECT_EQ(list.Size(), 3);
}

TEST(StoredForm, ArrayForms)
{
    // Arrays store their size and values; without a size the values are appended one by one.
    IndexArray a;
    for (int v : {1, 2, 3})
        a.Append(v);
    MemoryStorage s;
    a.WriteTo(s);
    EXPECT_EQ(*s.root.Attribute("size"), "3");
    EXPECT_EQ(s.root.text, "1 2 3");

    // Resize and SetSize give the array 8 elements. A stored size of 0 then empties it and leaves
    // no buffer pointer.
    DataArray zero;
    zero.Resize(8);
    zero.SetSize(8);
    MemoryStorage z;
    z.root.attributes.emplace_back("size", "0");
    zero.ReadFrom(z);
    EXPECT_EQ(zero.Size(), 0);
    EXPECT_EQ(zero.GetPtr(), nullptr);

    // With no size attribute, the five values are appended one at a time, so size and capacity
    // both end at 5.
    MemoryStorage loose;
    loose.root.text = "5 4 3 2 1";
    DataArray grown;
    grown.ReadFrom(loose);
    EXPECT_EQ(grown.Size(), 5);
    EXPECT_EQ(grown.GetCapacity(), 5);
    EXPECT_EQ(grown[4], 1.0f);

    // Complex elements are written as "{re imi}" groups separated by blanks, and read back in the
    // same form.
    Array<Complex> complex;
    complex.Append(Complex(1, 2));
    complex.Append(Complex(-3, 0.5f));
    MemoryStorage c;
    complex.WriteTo(c);
    EXPECT_EQ(c.root.text, "{1 2i} {-3 0.5i}");
    Array<Complex> complexBack;
    c.Rewind();
    complexBack.ReadFrom(c);
    ASSERT_EQ(complexBack.Size(), 2);
    EXPECT_EQ(complexBack[1], Complex(-3, 0.5f));
}

TEST(StoredForm, OversizedArraySizeFailsTheRead)
{
    // A stored size beyond what the array can hold (or beyond a sane bound) is refused
    // instead of allocating without limit.
    for (const char* size : {"4294967295", "2147483648", "100000000"}) {
        // Each refused size throws Err, and the array's single existing element stays in place.
        MemoryStorage s;
        s.root.attributes.emplace_back("size", size);
        DataArray a;
        a.Append(1);
        EXPECT_THROW(a.ReadFrom(s), Err) << size;
        EXPECT_EQ(a.Size(), 1);
    }
}

TEST(StoredForm, EnumerationsAndFlags)
{
    // Enumerations store their literal; flag sets the names of the set flags.
    EScale scale;
    MemoryStorage s;
    scale.WriteTo(s);
    EXPECT_EQ(s.root.text, "Linear");
    struct Case
    {
        const char* text;
        bool valid;
    } cases[] = {{"Log", true}, {"log", false}, {"", false}, {"IllegalValue", false}};
    for (const Case& c : cases) {
        MemoryStorage t;
        t.root.text = c.text;
        EScale e;
        if (c.valid) {
            e.ReadFrom(t);
            EXPECT_EQ(e.GetValue(), EScale::eLog);
        } else {
            try {
                e.ReadFrom(t);
                ADD_FAILURE() << c.text;
            } catch (const IllegalValue& err) {
                EXPECT_EQ(err.msg, "Illegal literal for an Enum.");
            }
        }
    }
    EWindowType odd;
    // Value 99 has no literal, so it is written as "IllegalValue".
    odd.SetValue(99);
    MemoryStorage o;
    odd.WriteTo(o);
    EXPECT_EQ(o.root.text, "IllegalValue");

    // MagPhase is set by default. Setting Complex as well writes both names, Complex first.
    SpecTypeFlags flags;
    flags.bComplex = true;
    MemoryStorage f;
    flags.WriteTo(f);
    EXPECT_EQ(f.root.text, "Complex MagPhase");
    SpecTypeFlags back;
    // Reading replaces the whole flag set: Polar, set beforehand, ends up cleared. Empty storage
    // clears MagPhase too, and an unknown name throws IllegalValue.
    back.bPolar = true;
    f.Rewind();
    back.ReadFrom(f);
    EXPECT_TRUE(back.bComplex);
    EXPECT_TRUE(back.bMagPhase);
    EXPECT_FALSE(back.bPolar);
    MemoryStorage none;
    back.ReadFrom(none);
    EXPECT_FALSE(back.bMagPhase);
    MemoryStorage bad;
    bad.root.text = "Complex Bogus";
    EXPECT_THROW(back.ReadFrom(bad), IllegalValue);
}

TEST(StoredForm, TextsAndBreakPoints)
{
    // Filenames keep every character; break-point functions store interpolation and points.
    AudioFileConfig c;
    // The long tail containing blanks checks that filenames are neither split at blanks nor cut
    // short. FrameSize keeps its default of 512 through the round trip.
    const std::string longName = "a name with blanks " + std::string(1500, 'x');
    c.SetFilename(longName);
    MemoryStorage s;
    AudioFileConfig back;
    WriteThenRead(c, back, s);
    EXPECT_EQ(back.GetFilename(), longName);
    EXPECT_EQ(back.GetFrameSize(), 512);

    // The points are (0, 1) and (10, 3) under step interpolation. The value at 5 is 1, the left
    // point's value.
    BPF bpf;
    bpf.SetSize(2);
    bpf.SetValue(0, 0, 1);
    bpf.SetValue(1, 10, 3);
    bpf.SetIntpType(EInterpolation::eStep);
    MemoryStorage b;
    bpf.WriteTo(b);
    // Interpolation is written before Points, and the points are stored as "{x y}" pairs.
    EXPECT_EQ(b.root.ChildNames(), (std::vector<std::string>{"Interpolation", "Points"}));
    EXPECT_EQ(b.root.Child("Points")->text, "{0 1} {10 3}");
    BPF bpfBack;
    b.Rewind();
    bpfBack.ReadFrom(b);
    EXPECT_EQ(bpfBack.GetInterpolation().GetValue(), EInterpolation::eStep);
    EXPECT_EQ(bpfBack.GetValue(5), 1.0f);
}

} // namespace
