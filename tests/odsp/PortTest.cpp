// Streaming regions, ports, publishers and the sample-by-sample audio operations.
#include "odsp/BinaryAudioOp.h"
#include "odsp/OutPort.h"
#include "odsp/FFTConfig.h"
#include "odsp/ProcessingFactory.h"
#include "odsp/Spectrum.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace ODSP;

TEST(PhantomBuffer, GrowthFollowsLargestRegion)
{
    // Logical size is the smallest power of two >= twice the largest region; the phantom
    // zone is twice the region that caused the growth.
    struct Case
    {
        TSize readerSize, logical, physical;
    } cases[] = {
        {0, 2, 4}, {512, 1024, 2048}, {4096, 8192, 16384}, {4097, 16384, 16384 + 8194}, {1, 2, 4}};
    for (const Case& c : cases) {
        OutPort<TData> out("out", nullptr);
        InPort<TData> in("in", nullptr);
        if (c.readerSize > 0) {
            in.SetSize(c.readerSize);
            out.ConnectToIn(in);
        }
        EXPECT_EQ(out.GetRegion().Buffer().LogicalSize(), c.logical) << c.readerSize;
        EXPECT_EQ(out.GetRegion().Buffer().PhysicalLength(), c.physical) << c.readerSize;
    }
    // Growing a connected reader reserves through its producer; a smaller size changes nothing.
    OutPort<TData> out("out", nullptr);
    InPort<TData> in("in", nullptr);
    out.ConnectToIn(in);
    in.SetSize(512);
    EXPECT_EQ(out.GetRegion().Buffer().LogicalSize(), 1024);
    const TIndex before = in.GetRegion().GetBeginIndex();
    in.SetSize(100);
    EXPECT_EQ(out.GetRegion().Buffer().PhysicalLength(), 2048);
    EXPECT_EQ(in.GetRegion().GetBeginIndex(), before);
}

TEST(PhantomBuffer, CommitMirrorsWrittenZones)
{
    // What a writer puts beyond L goes to the start; what it puts at the start goes to the
    // phantom zone; the begin index wraps.
    OutPort<TData> out("out", nullptr);
    out.SetSize(512); // L 1024, physical 2048
    WritingRegion<TData>& w = out.GetRegion();
    PhantomBuffer<TData>& b = w.Buffer();
    ASSERT_EQ(b.LogicalSize(), 1024);
    w.SetHop(512);
    w.SetBeginIndex(768);
    for (TIndex i = 0; i < 512; ++i)
        w.Element(i) = static_cast<TData>(1000 + i);
    b.Commit(w);
    for (TIndex i = 0; i < 256; ++i)
        ASSERT_EQ(b[i], static_cast<TData>(1256 + i)) << i;
    EXPECT_EQ(w.GetBeginIndex(), 256);

    w.SetSize(256);
    w.SetBeginIndex(0);
    for (TIndex i = 0; i < 256; ++i)
        w.Element(i) = static_cast<TData>(-i);
    b.Commit(w);
    for (TIndex i = 0; i < 256; ++i)
        ASSERT_EQ(b[1024 + i], static_cast<TData>(-i)) << i;
    EXPECT_EQ(w.GetBeginIndex(), 512);
}

TEST(Ports, CenteredStreamDeliversRampSlices)
{
    // Readers of 4096 and 512 (hop 512) after centring start at 0 and 1792; every window then
    // equals the ramp shifted by the 2048 leading zeros.
    OutPort<TData> out("out", nullptr);
    out.SetSize(512);
    out.SetHop(512);
    InPort<TData> big("big", nullptr), small("small", nullptr);
    big.SetSize(4096);
    big.SetHop(512);
    small.SetSize(512);
    small.SetHop(512);
    out.ConnectToIn(big);
    out.ConnectToIn(small);
    out.CenterReaders();
    EXPECT_EQ(big.GetRegion().GetPos(), 0);
    EXPECT_EQ(small.GetRegion().GetPos(), 1792);
    EXPECT_EQ(out.GetRegion().GetPos(), 2048);
    EXPECT_EQ(out.GetSize(), 512);
    EXPECT_EQ(out.GetHop(), 512);

    TSize produced = 0;
    int windows[2] = {0, 0};
    InPort<TData>* readers[2] = {&big, &small};
    while (produced < 12 * 512) {
        ASSERT_TRUE(out.CanProduce());
        for (TIndex i = 0; i < 512; ++i)
            out.GetData(i) = static_cast<TData>(produced + i + 1);
        out.Produce();
        produced += 512;
        for (int r = 0; r < 2; ++r) {
            InPort<TData>& in = *readers[r];
            while (in.CanConsume()) {
                const TSize pos = in.GetRegion().GetPos();
                for (TIndex i = 0; i < in.GetSize(); ++i) {
                    const TSize stream = pos + i;
                    const TData want = stream < 2048 ? 0.0f : static_cast<TData>(stream - 2048 + 1);
                    ASSERT_EQ(in.GetData(i), want)
                        << "reader " << r << " pos " << pos << " i " << i;
                }
                in.Consume();
                ++windows[r];
            }
        }
    }
    EXPECT_EQ(windows[0], 9);  // windows starting at 0, 512, ... 4096 (the stream ends at 8192)
    EXPECT_EQ(windows[1], 12); // one per hop
}

TEST(Ports, ConsumeAndProduceReadiness)
{
    // A reader can consume once its window is produced; the writer stops when it would run
    // a logical size ahead of the slowest reader.
    OutPort<TData> out("out", nullptr);
    InPort<TData> in("in", nullptr);
    EXPECT_FALSE(in.CanConsume()); // unconnected
    in.SetSize(4);
    in.SetHop(4);
    out.SetSize(2);
    out.SetHop(2);
    out.ConnectToIn(in); // L = 8
    ASSERT_EQ(out.GetRegion().Buffer().LogicalSize(), 8);
    const bool consumeAfter[] = {false, true, true, true};
    const bool produceAfter[] = {true, true, true, false};
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(out.CanProduce());
        out.Produce();
        EXPECT_EQ(in.CanConsume(), consumeAfter[k]) << k;
        EXPECT_EQ(out.CanProduce(), produceAfter[k]) << k;
    }
    in.Consume();
    EXPECT_TRUE(out.CanProduce());
}

TEST(Ports, ConnectionsTypesAndPublishers)
{
    // Connections are made only between matching element types; publishers forward to and
    // forget their ports; destruction leaves no dangling connection.
    OutPort<TData> out("out", nullptr);
    InPort<Spectrum> spectra("spectra", nullptr);
    out.ConnectToIn(spectra);
    EXPECT_FALSE(out.IsConnectedTo(spectra));
    EXPECT_FALSE(out.IsConnectableTo(spectra));
    EXPECT_EQ(spectra.GetAttachedOutPort(), nullptr);

    InPortPublisher<TData> publisher("pub", nullptr);
    out.ConnectToIn(publisher); // nothing published yet: only recorded
    EXPECT_TRUE(out.IsConnectedTo(publisher));
    EXPECT_EQ(publisher.GetAttachedOutPort(), &out);
    out.DisconnectFromIn(publisher);
    EXPECT_FALSE(out.IsConnectedTo(publisher));

    auto a = std::make_unique<InPort<TData>>("a", nullptr);
    InPort<TData> b("b", nullptr);
    publisher.PublishPort(*a);
    publisher.PublishPort(b);
    publisher.PublishPort(spectra); // other type: ignored
    EXPECT_EQ(publisher.GetPublished().size(), 2u);
    out.ConnectToIn(publisher);
    EXPECT_EQ(a->GetAttachedOutPort(), &out);
    EXPECT_EQ(out.GetRegion().Readers().size(), 2u);

    out.DisconnectFromIn(*a);
    EXPECT_FALSE(publisher.Publishes(a.get()));
    EXPECT_EQ(a->GetAttachedOutPort(), nullptr);
    EXPECT_EQ(out.GetRegion().Readers().size(), 1u);
    a.reset();

    InPort<TData> stranger("stranger", nullptr);
    out.DisconnectFromIn(stranger); // in neither place: unchanged

    {
        InPort<TData> direct("direct", nullptr);
        out.ConnectToIn(direct);
        EXPECT_EQ(out.GetRegion().Readers().size(), 2u);
    } // its destructor leaves the out port
    EXPECT_EQ(out.GetConnections().size(), 1u);
    EXPECT_EQ(out.GetRegion().Readers().size(), 1u);

    auto early = std::make_unique<OutPort<TData>>("early", nullptr);
    InPort<TData> survivor("survivor", nullptr);
    early->ConnectToIn(survivor);
    early.reset(); // the in port is detached, not left pointing at freed memory
    EXPECT_EQ(survivor.GetAttachedOutPort(), nullptr);
    EXPECT_FALSE(survivor.CanConsume());

    OutPortPublisher<TData> outPublisher("outpub", nullptr);
    EXPECT_FALSE(outPublisher.CanProduce());
    outPublisher.PublishOutPort(out);
    InPort<TData> viaPublisher("via", nullptr);
    outPublisher.ConnectToIn(viaPublisher);
    EXPECT_TRUE(out.IsConnectedTo(viaPublisher));
    EXPECT_TRUE(outPublisher.IsConnectedTo(viaPublisher));
    out.GetData(0) = 7;
    out.Produce();
    EXPECT_EQ(*GetLastWrittenData<TData>(outPublisher, 0), 7.0f);
    EXPECT_EQ(GetLastWrittenData<Spectrum>(outPublisher, 0), nullptr);
    outPublisher.DisconnectFromAll();
    EXPECT_FALSE(out.IsConnectedTo(viaPublisher));
}

TEST(Ports, RecordElementsAndRegistries)
{
    // Record ports carry whole records; peak arrays keep their index flag across the zones;
    // ports are found by name in their owner's registries.
    OutPort<SpectralPeakArray> out("Peaks", nullptr);
    InPort<SpectralPeakArray> in("Peaks In", nullptr);
    out.ConnectToIn(in);
    for (int k = 0; k < 3; ++k) {
        SpectralPeakArray& peaks = out.GetData();
        peaks.SetPeakCount(k + 1);
        peaks.FillIndexArray();
        out.Produce();
        ASSERT_TRUE(in.CanConsume());
        EXPECT_EQ(in.GetData().GetPeakCount(), k + 1);
        EXPECT_TRUE(in.GetData().IsIndexUpToDate());
        in.Consume();
    }

    AudioMultiplier op;
    EXPECT_EQ(op.GetInPorts().Get("First Audio Input"), &op.GetFirstInput());
    EXPECT_EQ(op.GetInPorts().Get("Second Audio Input"), &op.GetSecondInput());
    EXPECT_EQ(op.GetOutPorts().Get("Audio Output"), &op.GetOutput());
    EXPECT_EQ(op.GetInPorts().Get("Audio Output"), nullptr);
    EXPECT_EQ(op.GetInPorts()[0]->GetName(), "First Audio Input");
}

// A record that counts the copies made of it.
struct CountedRecord
{
    static int sCopies;
    int value = 0;
    CountedRecord() = default;
    CountedRecord(const CountedRecord& other) : value(other.value) { ++sCopies; }
    CountedRecord& operator=(const CountedRecord& other)
    {
        value = other.value;
        ++sCopies;
        return *this;
    }
};
int CountedRecord::sCopies = 0;

TEST(Ports, RecordsStreamOneAtATimeWithoutCopies)
{
    // A port whose writer and readers take one record at a time hands every record over in
    // place, as the analysis streams its spectra; a reader of two records at a time still
    // reads every pair whole across the buffer's end (the records are mirrored for it).
    struct Case
    {
        TSize readerSize;
        bool copies;
    } cases[] = {{1, false}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readerSize);
        OutPort<CountedRecord> out("out", nullptr);
        InPort<CountedRecord> in("in", nullptr);
        in.SetSize(c.readerSize);
        in.SetHop(1);
        out.ConnectToIn(in);
        CountedRecord::sCopies = 0;
        int read = 0;
        for (int k = 1; k <= 40; ++k) {
            ASSERT_TRUE(out.CanProduce());
            out.GetData().value = k;
            out.Produce();
            while (in.CanConsume()) {
                for (TIndex i = 0; i < c.readerSize; ++i)
                    ASSERT_EQ(in.GetData(i).value, read + 1 + i) << "record " << k;
                in.Consume();
                ++read;
            }
        }
        EXPECT_EQ(read, 40 - c.readerSize + 1);
        EXPECT_EQ(CountedRecord::sCopies > 0, c.copies);
    }
}

TEST(BinaryAudioOp, ExplicitData)
{
    // Only the first input's samples are combined; the rest of the output is untouched.
    auto make = [](std::vector<float> v) {
        Audio a;
        a.SetSize(static_cast<TSize>(v.size()));
        for (size_t i = 0; i < v.size(); ++i)
            a.GetBuffer()[static_cast<TSize>(i)] = v[i];
        return a;
    };
    AudioMultiplier mul;
    AudioAdder add;
    EXPECT_STREQ(mul.GetClassName(), "AudioMultiplier");
    EXPECT_STREQ(add.GetClassName(), "AudioAdder");
    EXPECT_EQ(mul.GetExecState(), Processing::Ready);
    Audio out = make({-1, -1, -1, -1});
    EXPECT_TRUE(mul.Do(make({1, 2, 3}), make({0.5f, 0.5f, 0.5f, 9}), out));
    EXPECT_EQ(out.GetBuffer()[0], 0.5f);
    EXPECT_EQ(out.GetBuffer()[1], 1.0f);
    EXPECT_EQ(out.GetBuffer()[2], 1.5f);
    EXPECT_EQ(out.GetBuffer()[3], -1.0f);
    add.Do(make({}), make({1}), out);
    EXPECT_EQ(out.GetBuffer()[0], 0.5f);
    add.Do(make({1, 2}), make({10, 20}), out);
    EXPECT_EQ(out.GetBuffer()[1], 22.0f);

    EXPECT_TRUE(mul.Configure(FFTConfig())); // another class: ignored, still ready
    EXPECT_EQ(mul.GetExecState(), Processing::Ready);
}

TEST(BinaryAudioOp, ThroughPorts)
{
    // Driven through ports, adder and multiplier give the sample-by-sample sum and product.
    struct Case
    {
        const char* id;
        float (*expect)(float, float);
    } cases[] = {{"AudioAdder", [](float a, float b) { return a + b; }},
                 {"AudioMultiplier", [](float a, float b) { return a * b; }}};
    for (const Case& c : cases) {
        std::unique_ptr<Processing> p(ProcessingFactory::Instance().Create(c.id));
        ASSERT_NE(p, nullptr) << c.id;
        auto& first = dynamic_cast<AudioInPort&>(*p->GetInPorts().Get("First Audio Input"));
        auto& second = dynamic_cast<AudioInPort&>(*p->GetInPorts().Get("Second Audio Input"));
        auto& output = dynamic_cast<AudioOutPort&>(*p->GetOutPorts().Get("Audio Output"));
        AudioOutPort srcA("a", nullptr), srcB("b", nullptr);
        AudioInPort sink("sink", nullptr);
        srcA.ConnectToIn(first);
        srcB.ConnectToIn(second);
        output.ConnectToIn(sink);
        p->Start();
        ASSERT_EQ(p->GetExecState(), Processing::Running);
        for (int block = 0; block < 3; ++block) {
            DataArray& a = srcA.GetAudio().GetBuffer();
            DataArray& b = srcB.GetAudio().GetBuffer();
            ASSERT_EQ(a.Size(), 512);
            EXPECT_FALSE(a.OwnsBuffer());
            for (TIndex i = 0; i < 512; ++i) {
                a[i] = static_cast<TData>(block * 512 + i) * 0.01f;
                b[i] = static_cast<TData>(i % 7) - 3.0f;
            }
            srcA.Produce();
            srcB.Produce();
            ASSERT_TRUE(p->CanProcess());
            EXPECT_TRUE(p->Do());
            ASSERT_TRUE(sink.CanConsume());
            const DataArray& got = sink.GetAudio().GetBuffer();
            for (TIndex i = 0; i < 512; ++i) {
                const TData x = static_cast<TData>(block * 512 + i) * 0.01f;
                const TData y = static_cast<TData>(i % 7) - 3.0f;
                ASSERT_EQ(got[i], c.expect(x, y)) << c.id << " " << block << " " << i;
            }
            sink.Consume();
        }
        EXPECT_FALSE(p->CanProcess()); // nothing new to read
    }
    const auto ids = ProcessingFactory::Instance().GetIdentifiers();
    EXPECT_NE(std::find(ids.begin(), ids.end(), "AudioAdder"), ids.end());
}

} // namespace
