// Sound files that the sample analyser refuses, written through libsndfile or byte by byte.
#include "RefusedSounds.h"
#include "HarmonicTone.h"
#include "WavWriter.h"

#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

// Every file written here is mono at this rate, and the minute counts below use it.
constexpr int kRefusedRate = 44100;

bool WriteSoundFile(const std::string& path, const std::vector<float>& samples, int format)
{
    SF_INFO info{};
    info.samplerate = kRefusedRate;
    info.channels = 1;
    info.format = format;
    // A null handle means libsndfile could not create the file; the caller below ignores the
    // result.
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    // With no samples only the header is written, which is how the "empty" WAV is made.
    if (!samples.empty())
        sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    // Success also depends on sf_close, which finishes the header.
    return sf_close(file) == 0;
}

} // namespace

std::vector<RefusedSound> WriteRefusedSounds(const std::string& folder)
{
    const auto file = [&](const char* name) { return folder + "/" + name; };
    // The writes below use these entries by index, so their order matters; entry 1 is never
    // written, so its file stays missing.
    std::vector<RefusedSound> sounds = {
        {"not a sound file", file("notes.wav"), "notes.wav", "is not a sound file"},
        {"missing", file("missing.wav"), "missing.wav", "there is no such file"},
        {"empty", file("empty.wav"), "empty.wav", "it is empty"},
        {"silent", file("silence.wav"), "silence.wav", "it is silent"},
        {"not a number", file("nan.wav"), "nan.wav", "it is silent"},
        {"truncated", file("cut.flac"), "cut.flac", "it is truncated"},
        {"truncated WAV", file("ends-early.wav"), "ends-early.wav", "it is truncated"},
        {"too long", file("long.wav"), "long.wav", "is too long to analyse"},
        {"stopped", file("ten-minutes.wav"), "ten-minutes.wav", "was stopped at 0 min 00 s"},
    };
    std::ofstream(sounds[0].path) << "This is a text file, not a sound.\n";
    WriteSoundFile(sounds[2].path, {}, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // 8,820 samples are 0.2 s at 44,100 Hz, all of them zero.
    WriteSoundFile(sounds[3].path, std::vector<float>(8820, 0.0f),
                   SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Written as 32-bit float samples, so every sample of the file is NaN.
    WriteSoundFile(sounds[4].path,
                   std::vector<float>(8820, std::numeric_limits<float>::quiet_NaN()),
                   SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // Sixty harmonics of 150 Hz: a harmonic analysis keeps hundreds of peaks a frame.
    const auto richTone = [](double seconds) {
        return HarmonicTone(150.0, 60, 0.3, seconds, kRefusedRate);
    };
    // A second of tone whose compressed frames end a third of the way in.
    WriteSoundFile(sounds[5].path, richTone(1.0), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    // Keeps a third of the FLAC file's bytes, so its frames stop partway through the second of
    // tone.
    std::filesystem::resize_file(sounds[5].path, std::filesystem::file_size(sounds[5].path) / 3);
    // A WAV whose header announces two seconds while its data ends after 1,000 samples.
    WriteLongPcm16WavFile(sounds[6].path, 2 * kRefusedRate, kRefusedRate,
                          richTone(1000.0 / kRefusedRate));
    // Keeps a 44-byte header plus 2 bytes for each of the 1,000 mono 16-bit samples: 2,044 bytes,
    // while the header still announces 88,200 samples.
    std::filesystem::resize_file(sounds[6].path, 44 + 2 * 1000);
    // Twenty minutes at 44,100 Hz announce 52,920,000 samples, computed in 64 bits.
    WriteLongPcm16WavFile(sounds[7].path, std::int64_t{20} * 60 * kRefusedRate, kRefusedRate);
    // Ten minutes are 26,460,000 samples, given two seconds of the rich tone.
    WriteLongPcm16WavFile(sounds[8].path, std::int64_t{10} * 60 * kRefusedRate, kRefusedRate,
                          richTone(2.0));
    // The list includes the missing file, whose path was never created.
    return sounds;
}
