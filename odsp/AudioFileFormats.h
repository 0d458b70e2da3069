// Enumerations that describe sound files: container type, kind, format, encoding, byte order.
// Format, encoding and byte-order values are the sound-file library's format codes.
#pragma once

#include "odsp/Enum.h"

namespace ODSP {

// Built from a literal, these enumerations keep their value when the literal is unknown.
#define ODSP_AUDIO_FILE_ENUM_BODY(Name, DefaultValue)                                              \
    ODSP_ENUM_BODY(Name, DefaultValue)                                                             \
    explicit Name(const char* literal) : ::ODSP::Enum(sEnumValues, sDefault)                       \
    {                                                                                              \
        TrySetFromString(literal);                                                                 \
    }

class EAudioFileType : public Enum
{
    ODSP_AUDIO_FILE_ENUM_BODY(EAudioFileType, 0)
    enum
    {
        eRaw = 0,
        eWave,
        eAIFF,
        eAuto,
        eUnknown
    };
};

class EAudioFileKind : public Enum
{
    ODSP_AUDIO_FILE_ENUM_BODY(EAudioFileKind, 0)
    enum
    {
        ePCM = 0,
        eOggVorbis,
        eMpeg,
        eUnknown
    };
};

class EAudioFileFormat : public Enum
{
    ODSP_AUDIO_FILE_ENUM_BODY(EAudioFileFormat, 0x10000)
    enum
    {
        eWAV = 0x10000,
        eAIFF = 0x20000,
        eAU = 0x30000,
        eRAW = 0x40000
    };
};

class EAudioFileEncoding : public Enum
{
    ODSP_AUDIO_FILE_ENUM_BODY(EAudioFileEncoding, 2)
    enum
    {
        ePCM_S8 = 1,
        ePCM_16 = 2,
        ePCM_24 = 3,
        ePCM_32 = 4,
        ePCM_U8 = 5,
        eFLOAT = 6,
        eDOUBLE = 7,
        eDefault = 1067
    };
};

class EAudioFileEndianess : public Enum
{
    ODSP_AUDIO_FILE_ENUM_BODY(EAudioFileEndianess, 0)
    enum
    {
        eDefault = 0,
        eLittle = 0x10000000,
        eBig = 0x20000000,
        eHost = 0x30000000
    };
};

} // namespace ODSP
