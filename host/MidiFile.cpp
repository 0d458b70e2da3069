// Standard MIDI File reading: chunks, variable-length numbers, running status, tempo map.
#include "host/MidiFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// One event at its absolute tick, before tempo conversion: either a tempo change (tempo set,
// microsPerQuarter filled) or a channel message (status and data bytes filled).
struct TickEvent
{
    uint64_t tick = 0;
    uint32_t order = 0; // file order: track, then position
    bool tempo = false;
    uint32_t microsPerQuarter = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

// Big-endian cursor over a byte buffer in which each read first checks the remaining size and
// returns false when it runs short, so mPos never passes mSize.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) { }
    // No wrap-around in the subtraction, since every advance of mPos is checked against mSize
    // first.
    bool Has(size_t n) const { return mSize - mPos >= n; }
    size_t Pos() const { return mPos; }
    bool U8(uint8_t& v)
    {
        if (!Has(1)) {
            return false;
        }
        v = mData[mPos++];
        return true;
    }
    bool U16(uint32_t& v)
    {
        if (!Has(2)) {
            return false;
        }
        v = (uint32_t(mData[mPos]) << 8) | mData[mPos + 1];
        mPos += 2;
        return true;
    }
    bool U32(uint32_t& v)
    {
        if (!Has(4)) {
            return false;
        }
        v = (uint32_t(mData[mPos]) << 24) | (uint32_t(mData[mPos + 1]) << 16) |
            (uint32_t(mData[mPos + 2]) << 8) | mData[mPos + 3];
        mPos += 4;
        return true;
    }
    // Variable-length quantity: at most four bytes of seven bits.
    bool Vlq(uint32_t& v)
    {
        v = 0;
        // Each byte adds seven bits while its top bit is set; for example 0x81 0x00 gives (1 << 7)
        // | 0 = 128, and a fifth continuation byte fails, which caps values at 28 bits.
        for (int i = 0; i < 4; ++i) {
            uint8_t b = 0;
            if (!U8(b)) {
                return false;
            }
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) {
                return true;
            }
        }
        return false;
    }
    bool Skip(size_t n)
    {
        if (!Has(n)) {
            return false;
        }
        mPos += n;
        return true;
    }
    // Consumes the four bytes even on a mismatch, so the chunk loop in Parse can read the length
    // next either way.
    bool Tag(const char* tag)
    {
        if (!Has(4)) {
            return false;
        }
        const bool same = std::equal(tag, tag + 4, mData + mPos);
        mPos += 4;
        return same;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// Program change (0xC0) and channel pressure (0xD0) carry one data byte; every other channel
// message carries two.
int DataBytes(uint8_t status)
{
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0: return 1;
    default: return 2;
    }
}

} // namespace

// The whole file is loaded into memory before parsing, and the path is prefixed to any parse
// error.
bool CMidiFile::Read(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open MIDI file '" + path + "'";
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (!Parse(bytes, error)) {
        error = "MIDI file '" + path + "': " + error;
        return false;
    }
    return true;
}

// State is reset first, so a failed parse leaves no events. The header is read, every track's
// events are collected with their ticks, the events are sorted across tracks, and ticks are then
// converted to seconds through the tempo map.
bool CMidiFile::Parse(const std::vector<uint8_t>& bytes, std::string& error)
{
    mEvents.clear();
    mFormat = 0;
    mTracks = 0;
    mLength = 0.0;
    Reader r(bytes.data(), bytes.size());
    uint32_t headerLength = 0, format = 0, tracks = 0, division = 0;
    // Skipping headerLength - 6 accepts headers longer than the six bytes read.
    if (!r.Tag("MThd") || !r.U32(headerLength) || headerLength < 6 || !r.U16(format) ||
        !r.U16(tracks) || !r.U16(division) || !r.Skip(headerLength - 6)) {
        error = "not a Standard MIDI File";
        return false;
    }
    if (format > 1) {
        error = "format " + std::to_string(format) + " is not supported (only 0 and 1)";
        return false;
    }
    if (division == 0) {
        error = "zero time division";
        return false;
    }
    // SMPTE division: frames per second (negative high byte) times ticks per frame.
    const bool smpte = (division & 0x8000) != 0;
    // For example, division 0xE728 gives 256 - 0xE7 = 25 frames per second times 0x28 = 40 ticks
    // per frame, or 1000 ticks per second.
    const double ticksPerSecond =
        smpte ? double(256 - ((division >> 8) & 0xFF)) * double(division & 0xFF) : 0.0;
    const double ticksPerQuarter = smpte ? 0.0 : double(division);
    // The high byte always yields 1 to 128 here, so this fails only when ticks per frame is zero.
    if (smpte && ticksPerSecond <= 0.0) {
        error = "bad SMPTE time division";
        return false;
    }

    std::vector<TickEvent> all;
    uint64_t lastTick = 0;
    uint32_t order = 0;
    // The header's track count decides how many MTrk chunks must follow; a file with fewer fails.
    for (uint32_t t = 0; t < tracks; ++t) {
        uint32_t length = 0;
        // Skip foreign chunks between tracks.
        for (;;) {
            // Eight bytes cover a chunk's tag and its length.
            if (!r.Has(8)) {
                error = "truncated: track " + std::to_string(t) + " missing";
                return false;
            }
            const bool isTrack = r.Tag("MTrk");
            if (!r.U32(length)) {
                error = "truncated chunk header";
                return false;
            }
            if (isTrack) {
                break;
            }
            if (!r.Skip(length)) {
                error = "truncated chunk";
                return false;
            }
        }
        if (!r.Has(length)) {
            error = "truncated track " + std::to_string(t);
            return false;
        }
        const size_t end = r.Pos() + length;
        uint64_t tick = 0;
        // Zero means no running status yet; it is reset for each track.
        uint8_t running = 0;
        while (r.Pos() < end) {
            uint32_t delta = 0;
            uint8_t status = 0;
            if (!r.Vlq(delta) || !r.U8(status)) {
                error = "truncated event in track " + std::to_string(t);
                return false;
            }
            tick += delta;
            // Every event counts toward the length, meta and end-of-track included.
            lastTick = std::max(lastTick, tick);
            uint8_t first = 0;
            bool haveFirst = false;
            // For example, after 0x90 0x3C 0x40, a next event of 0x3E 0x40 is read as 0x90 0x3E
            // 0x40.
            if (status < 0x80) {
                // Running status: this byte is the first data byte.
                if (!running) {
                    error = "data byte without status in track " + std::to_string(t);
                    return false;
                }
                first = status;
                haveFirst = true;
                status = running;
            }
            // Meta and system exclusive events leave the running status unchanged, because it is
            // set only for channel messages below.
            if (status == 0xFF) {
                uint8_t type = 0;
                uint32_t len = 0;
                if (!r.U8(type) || !r.Vlq(len) || !r.Has(len)) {
                    error = "truncated meta event in track " + std::to_string(t);
                    return false;
                }
                // Three big-endian bytes of microseconds per quarter note, so 0x07 0xA1 0x20 =
                // 500000 means 120 bpm.
                if (type == 0x51 && len == 3) {
                    uint8_t a = 0, b = 0, c = 0;
                    // These reads cannot fail, because Has(len) has confirmed the three bytes.
                    r.U8(a);
                    r.U8(b);
                    r.U8(c);
                    TickEvent e;
                    e.tick = tick;
                    e.order = order++;
                    e.tempo = true;
                    e.microsPerQuarter = (uint32_t(a) << 16) | (uint32_t(b) << 8) | c;
                    all.push_back(e);
                } else {
                    r.Skip(len);
                }
                // End of track stops the loop early; the rest of the chunk is skipped after the
                // loop.
                if (type == 0x2F) {
                    break; // end of track
                }
                continue;
            }
            if (status == 0xF0 || status == 0xF7) {
                uint32_t len = 0;
                if (!r.Vlq(len) || !r.Skip(len)) {
                    error = "truncated system exclusive message in track " + std::to_string(t);
                    return false;
                }
                continue;
            }
            // System messages other than 0xF0 and 0xF7 cannot be sized, so they end the parse.
            if (status >= 0xF0) {
                error = "unexpected status byte in track " + std::to_string(t);
                return false;
            }
            running = status;
            TickEvent e;
            e.tick = tick;
            e.order = order++;
            e.status = status;
            const int n = DataBytes(status);
            if (!haveFirst && !r.U8(first)) {
                error = "truncated channel message in track " + std::to_string(t);
                return false;
            }
            // Data bytes are masked to seven bits.
            e.data1 = first & 0x7F;
            if (n == 2) {
                uint8_t second = 0;
                if (!r.U8(second)) {
                    error = "truncated channel message in track " + std::to_string(t);
                    return false;
                }
                e.data2 = second & 0x7F;
            }
            all.push_back(e);
        }
        // Whatever follows an end-of-track inside the chunk is ignored.
        r.Skip(end - r.Pos());
    }

    // Tick order, with file order breaking ties, merges the tracks of a format 1 file, so a tempo
    // change in any track applies to all of them.
    std::sort(all.begin(), all.end(), [](const TickEvent& a, const TickEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    // Tempo map: seconds advance at the tempo in force since the last change (120 bpm default).
    double seconds = 0.0;
    uint64_t lastChange = 0;
    // Before any tempo event the default is 120 bpm, or half a second per quarter note; at 480
    // ticks per quarter that is about 1.04 ms per tick.
    double secondsPerTick = smpte ? 1.0 / ticksPerSecond : 0.5 / ticksPerQuarter;
    // Seconds at the last change plus the ticks since it at the current rate; the sorted order
    // keeps tick at or above lastChange.
    auto at = [&](uint64_t tick) { return seconds + double(tick - lastChange) * secondsPerTick; };
    for (const TickEvent& e : all) {
        if (e.tempo) {
            // With SMPTE division, and for a zero tempo, tempo events are ignored and the rate
            // stays as it is.
            if (!smpte && e.microsPerQuarter > 0) {
                seconds = at(e.tick);
                lastChange = e.tick;
                secondsPerTick = double(e.microsPerQuarter) * 1e-6 / ticksPerQuarter;
            }
            continue;
        }
        MidiFileEvent m;
        m.seconds = at(e.tick);
        m.status = e.status;
        m.data1 = e.data1;
        m.data2 = e.data2;
        mEvents.push_back(m);
    }
    // The length uses the rate in force after the last tempo change.
    mLength = at(std::max(lastTick, lastChange));
    mFormat = static_cast<int>(format);
    mTracks = static_cast<int>(tracks);
    return true;
}
