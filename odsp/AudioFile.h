// Description of a sound file: its location, kind, header, text descriptors and codec.
#pragma once

#include "odsp/AudioFileFormats.h"
#include "odsp/AudioFileHeader.h"
#include "odsp/AudioTextDescriptors.h"
#include "odsp/Component.h"

namespace ODSP {

namespace AudioCodecs {
class Codec;
class Stream;
} // namespace AudioCodecs

class AudioFile : public Component
{
public:
    AudioFile() = default;
    // Copies location, kind and codec (shared) and deep copies of header and descriptors.
    AudioFile(const AudioFile&) = default;
    AudioFile& operator=(const AudioFile&) = default;

    const Filename& GetLocation() const { return mLocation; }
    // Stores the location and refreshes the description from the file.
    void OpenExisting(const Filename& location);
    // Describes a file to be written: the codec is the one that can write the header there.
    void CreateNew(const Filename& location, const AudioFileHeader& header);
    void SetLocation(const Filename& location) { mLocation = location; }

    // The codec of an existing, readable file, or none (kind "Unknown").
    void ResolveCodec();
    // Codec, then header (and text descriptors for compressed kinds); an unknown file loses
    // every header attribute.
    void Refresh();
    bool IsReadable() const;
    bool IsWritable() const;
    // A new stream on this file owned by the caller; null without codec.
    AudioCodecs::Stream* GetStream() const;

    const EAudioFileKind& GetKind() const { return mKind; }
    AudioCodecs::Codec* GetCodec() const { return mCodec; }
    AudioFileHeader& GetHeader() { return mHeader; }
    const AudioFileHeader& GetHeader() const { return mHeader; }
    AudioTextDescriptors& GetTextDescriptors() { return mDescriptors; }
    const AudioTextDescriptors& GetTextDescriptors() const { return mDescriptors; }
    void SetHeader(const AudioFileHeader& header) { mHeader = header; }

    void WriteTo(Storage& storage) const override;
    void ReadFrom(Storage& storage) override;
    const char* GetClassName() const override { return "AudioFile"; }

private:
    Filename mLocation;
    EAudioFileKind mKind{EAudioFileKind::eUnknown};
    AudioCodecs::Codec* mCodec = nullptr;
    AudioFileHeader mHeader;
    AudioTextDescriptors mDescriptors;
};

} // namespace ODSP
