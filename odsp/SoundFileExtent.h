// Whether a sound file holds the sample data its header announces.
//
// The sound-file library opens a file whose data ends early as a shorter sound without a word:
// it counts the frames the file still holds. The containers that say how long their data is
// are read here, so that such a file can be refused as truncated instead of analysed in part.
// Any thread; reads the file's chunk headers.
#pragma once

#include <string>

namespace ODSP {

class SoundFileExtent
{
public:
    // True when the file is a WAV (RIFF, RIFX, RF64 or BW64), Wave64, AIFF or AIFC, or AU file
    // whose header puts the end of its sample data past the end of the file. False for a file
    // that holds its data (chunks after the data included), a header that leaves the length
    // open (0 or all ones, as writers of streams leave it), another format, a damaged header,
    // and a file that cannot be read.
    static bool EndsBeforeItsSamples(const std::string& path);
};

} // namespace ODSP
