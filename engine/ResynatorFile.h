// The body of the analysed-spectrum (.ord) file of a data set: writing the current version and
// reading the current, 2.00 and 1.00 bodies.
//
// User-interface thread only. Owned by the data set it reads into and writes from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class CResynator;
class CSpectrumFileReader;

class CResynatorFile
{
public:
    explicit CResynatorFile(CResynator& set);
    CResynatorFile(const CResynatorFile&) = delete;
    CResynatorFile& operator=(const CResynatorFile&) = delete;

    // Appends the 160-byte header of the current version.
    static void WriteHeader(std::vector<std::uint8_t>& out);
    // Appends the current-version body (everything after the header).
    void WriteBody(std::vector<std::uint8_t>& out) const;
    // The same bytes handed on in order, in pieces of about kBodyPieceBytes: a long analysis's
    // body (hundreds of megabytes) is never held whole.
    using BodySink = std::function<void(std::span<const std::uint8_t>)>;
    static constexpr std::size_t kBodyPieceBytes = std::size_t{64} << 10;
    void WriteBody(const BodySink& sink) const;
    // True when the header names a resynthesis file ("RESY" and "N" at bytes 8..12).
    static bool AcceptHeader(std::span<const std::uint8_t> header);
    static int HeaderVersion(std::span<const std::uint8_t> header);
    // Body readers, the reader standing just after the header. Each checks the counts against
    // the fixed limits and the bytes left in the file before changing anything: a body that fails
    // is refused (false) and the data set stays as it was.
    bool ReadCurrent(CSpectrumFileReader& in, const char* name);
    bool ReadV200(CSpectrumFileReader& in, const char* name);
    bool ReadV100(CSpectrumFileReader& in, const char* name, std::int32_t quads,
                  std::int32_t partials);

private:
    struct BodyCounts;
    // Appends little-endian values, handing them on to a sink a piece at a time.
    class BodyWriter;
    void WriteBodyTo(BodyWriter& w) const;
    bool ReadCountsAndBody(CSpectrumFileReader& in, const char* name, bool version200);
    bool ReadBody(CSpectrumFileReader& in, const char* name, const BodyCounts& counts);
    void ReadSlotTables(CSpectrumFileReader& in);

    CResynator& mSet;
};
