// Analysed-spectrum (.ord) files: a data set read from and written to the data folder's "Data"
// folder under its stored name ("User\Pad.ord" is Data/User/Pad.ord).
//
// These are the program bank's file operations; they use none of its state and act on the data
// set they are given. User-interface thread only; each call opens, reads or writes and closes the
// file. A name that would leave the Data folder (absolute, a drive letter, a ".." component)
// reads nothing and writes nothing.
#pragma once

#include <string>

class CResynator;

// Reads the named file into the data set. A file that cannot be opened (or a refused name) clears
// the data set; a file whose header is foreign, or whose counts are out of bounds, leaves it
// unchanged.
void ReadSpectrumFile(CResynator& dataSet, const char* name);

// As ReadSpectrumFile, but a file that cannot be opened leaves the data set unchanged. True only
// when the file was read into the data set.
bool LoadSpectrumFile(CResynator& dataSet, const char* name);

// Asks for a file with the open dialog for analysed spectra and reads it under its name relative
// to the Data folder ("User\Pad.ord"). True when a file was chosen and read; cancel, a file
// outside the Data folder and a file that does not read as a spectrum answer false and leave the
// data set unchanged.
bool OpenSpectrumFile(CResynator& dataSet);

// Writes the data set (header and current body) to the file of its name, creating missing
// folders below the Data folder. The new file takes the place of an older one of that name only
// once it is written whole: false when it could not be, the older file then unchanged and
// *failure (when given) saying why. The flag is not used.
bool WriteSpectrumFile(CResynator& dataSet, bool flag, std::string* failure = nullptr);

// The native path of a stored spectrum name; "" when the name is refused.
std::string SpectrumFilePath(const char* name);

// The stored name ('\' separators) of a native path inside the Data folder; "" when the path
// lies outside it.
std::string SpectrumNameFromPath(const std::string& path);
