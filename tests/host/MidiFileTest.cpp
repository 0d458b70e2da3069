// Standard MIDI File reading: timing through tempo changes, running status, both formats, and
// refusal of broken files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/HostRun.h"
#include "host/MidiFile.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) {
        b.push_back(uint8_t(v >> s));
    }
}

Bytes Header(uint16_t format, uint16_t tracks, uint16_t division)
{
    Bytes b{'M', 'T', 'h', 'd'};
    Put32(b, 6);
    b.insert(b.end(), {uint8_t(format >> 8), uint8_t(format), uint8_t(tracks >> 8), uint8_t(tracks),
                       uint8_t(division >> 8), uint8_t(division)});
    return b;
}

void AddTrack(Bytes& file, const Bytes& events)
{
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    Put32(file, uint32_t(events.size()));
    file.insert(file.end(), events.begin(), events.end());
}

const Bytes kEndOfTrack{0x00, 0xFF, 0x2F, 0x00};

// One channel message as the file should give it (a one-byte message has data2 0).
struct ExpectedEvent
{
    double seconds;
    int status;
    int data1;
    int data2;
};

// The parsed events, in order, are the expected ones.
void ExpectEvents(const CMidiFile& midi, const std::vector<ExpectedEvent>& expected)
{
    const auto& e = midi.Events();
    ASSERT_EQ(e.size(), expected.size());
    for (size_t i = 0; i < e.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_DOUBLE_EQ(e[i].seconds, expected[i].seconds);
        EXPECT_EQ(e[i].status, expected[i].status);
        EXPECT_EQ(e[i].data1, expected[i].data1);
        EXPECT_EQ(e[i].data2, expected[i].data2);
    }
}

} // namespace

TEST(MidiFile, Format0FollowsTempoChangesAndRunningStatus)
{
    // 480 ticks per quarter; 120 bpm for one quarter, then 60 bpm: a note at tick 960 is at
    // 0.5 s + 1.0 s. Running status carries the note-on status to the second message.
    Bytes track{
        0x00, 0x90, 60,   100,                          // note on at 0
        0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, // tick 480: tempo 1,000,000 us/quarter
        0x00, 62,   90,                                 // running status: note on 62 at tick 480
        0x83, 0x60, 0x80, 60,   0,                      // tick 960: note off 60
        0x00, 0xC0, 5,                                  // program change, one data byte
        0x00, 0xF0, 0x03, 0x43, 0x12, 0xF7,             // system exclusive: skipped
    };
    track.insert(track.end(), kEndOfTrack.begin(), kEndOfTrack.end());
    Bytes file = Header(0, 1, 480);
    AddTrack(file, track);

    CMidiFile midi;
    std::string error;
    ASSERT_TRUE(midi.Parse(file, error)) << error;
    ExpectEvents(
        midi, {{0.0, 0x90, 60, 100}, {0.5, 0x90, 62, 90}, {1.5, 0x80, 60, 0}, {1.5, 0xC0, 5, 0}});
    EXPECT_DOUBLE_EQ(midi.LengthSeconds(), 1.5);
}

TEST(MidiFile, Format1MergesTracksUnderTheTempoTrack)
{
    // The tempo track's change applies to the events of the other tracks; events of all
    // tracks come out in time order.
    Bytes tempo{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}; // 500,000 us: 120 bpm
    tempo.insert(tempo.end(),
                 {0x81, 0x40, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}); // tick 192: 250,000 us
    tempo.insert(tempo.end(), kEndOfTrack.begin(), kEndOfTrack.end());
    Bytes notes{0x81, 0x40, 0x91, 64, 80, 0x81, 0x40, 0x81, 64, 0}; // on at 192, off at 384
    notes.insert(notes.end(), kEndOfTrack.begin(), kEndOfTrack.end());
    Bytes more{0x60, 0xB0, 7, 100}; // tick 96: controller
    more.insert(more.end(), kEndOfTrack.begin(), kEndOfTrack.end());
    Bytes file = Header(1, 3, 192);
    AddTrack(file, tempo);
    AddTrack(file, notes);
    AddTrack(file, more);

    CMidiFile midi;
    std::string error;
    ASSERT_TRUE(midi.Parse(file, error)) << error;
    EXPECT_EQ(midi.Format(), 1);
    EXPECT_EQ(midi.TrackCount(), 3);
    ExpectEvents(midi, {{0.25, 0xB0, 7, 100}, {0.5, 0x91, 64, 80}, {0.75, 0x81, 64, 0}});
}

TEST(MidiFile, BrokenFilesAreRefused)
{
    // Each broken file is refused with a message, never read past its end.
    Bytes good = Header(0, 1, 96);
    AddTrack(good, Bytes{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"not midi", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"format 2", Header(2, 1, 96)},
        {"zero division", Header(0, 1, 0)},
        {"missing track", Header(0, 1, 96)},
        {"track cut", Bytes(good.begin(), good.end() - 5)},
        {"data without status",
         [] {
             Bytes b = Header(0, 1, 96);
             AddTrack(b, Bytes{0x00, 60, 100});
             return b;
         }()},
        {"message cut inside the track",
         [] {
             Bytes b = Header(0, 1, 96);
             AddTrack(b, Bytes{0x00, 0x90, 60});
             return b;
         }()},
        {"endless length",
         [] {
             Bytes b = Header(0, 1, 96);
             AddTrack(b, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
             return b;
         }()},
    };
    for (const auto& c : cases) {
        CMidiFile midi;
        std::string error;
        EXPECT_FALSE(midi.Parse(c.bytes, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    CMidiFile midi;
    std::string error;
    EXPECT_TRUE(midi.Parse(good, error)) << error;
    EXPECT_FALSE(midi.Read("no-such-file.mid", error));
}

TEST(MidiFile, HostPlaysAFileAtItsTimes)
{
    // vsthost schedules a file's notes by its tempo map: the rendered length covers the file
    // plus two seconds.
    ScratchFolder folder;
    Bytes track{0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,         // 60 bpm
                0x00, 0x90, 60,   100,  0x83, 0x60, 0x80, 60, 0}; // one quarter = 1 s
    track.insert(track.end(), kEndOfTrack.begin(), kEndOfTrack.end());
    Bytes file = Header(0, 1, 480);
    AddTrack(file, track);
    const std::string path = folder.File("phrase.mid");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    const auto run =
        RunVstHost({TESSARAN_PLUGIN_PATH, "--out", folder.File("out.wav"), "--midi", path},
                   folder.IsolatedEnvironment());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Rendered 132300 frames"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2 events"), std::string::npos) << run.out;
}
