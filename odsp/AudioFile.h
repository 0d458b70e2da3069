// Description of a sound file: its location, kind, header and codec.
#pragma once

#include "odsp/Component.h"

namespace ODSP {

class AudioFile : public Component {
public:
    AudioFile() = default;
    AudioFile(const AudioFile&) = default;
    AudioFile& operator=(const AudioFile&) = default;

    const Filename& GetLocation() const { return mLocation; }
    void SetLocation(const Filename& location) { mLocation = location; }

    void WriteTo(Storage&) const override {}
    void ReadFrom(Storage&) override {}
    const char* GetClassName() const override { return "AudioFile"; }

private:
    Filename mLocation;
};

} // namespace ODSP
