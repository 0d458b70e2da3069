// Sound-file descriptions: codec resolution and header refresh.
#include "odsp/AudioFile.h"

#include "odsp/AudioCodecs.h"
#include "odsp/Storage.h"

#include <cstdio>

namespace ODSP {

// Clears the codec and sets kind "Unknown" unless both checks pass: the file must open for binary
// reading, and the PCM codec must accept it. An empty location fails at once, without touching the
// file system.
void AudioFile::ResolveCodec()
{
    mCodec = nullptr;
    bool exists = false;
    if (!mLocation.empty()) {
        // The probe only tests that the file opens. It is closed at once, so no handle outlives
        // the check.
        if (std::FILE* f = std::fopen(mLocation.c_str(), "rb")) {
            exists = true;
            std::fclose(f);
        }
    }
    if (exists && AudioCodecs::PCMCodec::Instance().IsReadable(mLocation)) {
        mKind.SetValue(EAudioFileKind::ePCM);
        // The stored pointer refers to the codec singleton. The file description does not own it,
        // and copies of this description share it.
        mCodec = &AudioCodecs::PCMCodec::Instance();
    } else {
        mKind.SetValue(EAudioFileKind::eUnknown);
    }
}

// Resolves the codec again on every call, so a file that appeared, vanished or changed since the
// last call is described as it is now.
void AudioFile::Refresh()
{
    ResolveCodec();
    if (mCodec) {
        mCodec->RetrieveHeaderData(mLocation, mHeader);
        // Text descriptors are read only for these two kinds. For a PCM file they keep whatever
        // values they held before.
        if (mKind.GetValue() == EAudioFileKind::eOggVorbis ||
            mKind.GetValue() == EAudioFileKind::eMpeg)
            mCodec->RetrieveTextDescriptors(mLocation, mDescriptors);
    }
    // Without a codec, every header attribute is removed, so later HasSampleRate or HasChannels
    // checks answer false. UpdateLayout runs once, after all removals are requested.
    if (mKind.GetValue() == EAudioFileKind::eUnknown) {
        for (unsigned i = 0; i < mHeader.GetNAttributes(); ++i)
            mHeader.RemoveAttribute(i);
        mHeader.UpdateLayout();
    }
}

void AudioFile::OpenExisting(const Filename& location)
{
    mLocation = location;
    Refresh();
}

// Never opens or creates the file. The header is copied first so that IsWritable judges exactly
// the header this description keeps.
void AudioFile::CreateNew(const Filename& location, const AudioFileHeader& header)
{
    mLocation = location;
    mHeader = header;
    mCodec = nullptr;
    mKind.SetValue(EAudioFileKind::eUnknown);
    if (!location.empty() && AudioCodecs::PCMCodec::Instance().IsWritable(location, header)) {
        mKind.SetValue(EAudioFileKind::ePCM);
        mCodec = &AudioCodecs::PCMCodec::Instance();
    }
}

// Asks the codec again on each call rather than caching an answer. Without a codec the answer is
// false.
bool AudioFile::IsReadable() const
{
    return mCodec && mCodec->IsReadable(mLocation);
}

bool AudioFile::IsWritable() const
{
    return mCodec && mCodec->IsWritable(mLocation, mHeader);
}

// Each call returns a new stream, which the caller must free. It is null when no codec was
// resolved.
AudioCodecs::Stream* AudioFile::GetStream() const
{
    return mCodec ? mCodec->GetStreamFor(*this) : nullptr;
}

} // namespace ODSP

namespace ODSP {

// Location, header and text descriptors.
void AudioFile::WriteTo(Storage& storage) const
{
    // The adapters take non-const references, so the location is copied and the header and
    // descriptors are cast before storing.
    Filename location = mLocation;
    storage.Store(XMLAdapter<Filename>(location, "URI", true));
    storage.Store(XMLComponentAdapter(const_cast<AudioFileHeader&>(mHeader), "Header"));
    storage.Store(
        XMLComponentAdapter(const_cast<AudioTextDescriptors&>(mDescriptors), "TextualDescriptors"));
}

// The file itself describes the header first; stored values then replace what it gave.
void AudioFile::ReadFrom(Storage& storage)
{
    XMLAdapter<Filename> uri(mLocation, "URI", true);
    storage.Load(uri);
    // Refresh needs the loaded location and fills the header from the file. The stored header and
    // descriptors, loaded after it, then overwrite what the file gave. If the file is missing,
    // only the stored values remain.
    Refresh();
    XMLComponentAdapter header(mHeader, "Header");
    storage.Load(header);
    XMLComponentAdapter descriptors(mDescriptors, "TextualDescriptors");
    storage.Load(descriptors);
}

} // namespace ODSP
