// Test spectra: a steady harmonic tone built with the data set's own writer API, as the bytes of
// an analysed-spectrum (.ord) file, for tests that need a program to sound at a known pitch
// without depending on the shipped spectra.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CResynator;

// A data set named `name` of `frames` frames of 10 ms: 8 harmonics of referenceHz, the
// fundamental strongest (levels falling by 4 dB per harmonic), centred, no residual.
std::unique_ptr<CResynator> MakeSteadySpectrum(const char* name, float referenceHz, int frames);

// The .ord file (header and body) of that data set.
std::vector<uint8_t> SteadySpectrumFile(const char* name, float referenceHz, int frames);

// Writes it to a native path, creating the missing folders; false when it was not written.
bool WriteSteadySpectrumFile(const std::string& path, const char* name, float referenceHz,
                             int frames);
