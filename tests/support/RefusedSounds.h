// Sound files that the sample analyser refuses or stops on, one of each kind, for the tests of
// what the resynthesis view and the analysis tool say about them.
#pragma once

#include <string>
#include <vector>

struct RefusedSound
{
    const char* kind; // what is wrong with it, for the test's trace
    std::string path; // the file (missing on purpose for the kind "missing")
    std::string name; // its file name, which the reason names
    const char* says; // words the reason holds besides the name
};

// Writes the files into the folder (which must exist): a text file, a missing file, an empty
// WAV, a silent one, one of values that are not a number, a FLAC file cut short, a WAV whose data
// ends long before its header says, a WAV whose header announces twenty minutes (past the memory
// budget) and a ten-minute WAV of a rich tone, whose harmonic analysis stops at the memory budget
// at once. The sound-file library's sound types (all but 4) refuse each; the ten-minute one only
// the harmonic types 1, 5 and 6.
std::vector<RefusedSound> WriteRefusedSounds(const std::string& folder);
