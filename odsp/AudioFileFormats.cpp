// Literal tables of the sound-file enumerations.
#include "odsp/AudioFileFormats.h"

namespace ODSP {

// Values 0 to 4 follow the order of EAudioFileType's enumerators. The {0, nullptr} entry ends the
// table, and the null name marks the end, not the value. The default 0 reads "Raw".
const tEnumValue EAudioFileType::sEnumValues[] = {{0, "Raw"},  {1, "Wave"},    {2, "AIFF"},
                                                  {3, "Auto"}, {4, "Unknown"}, {0, nullptr}};

// Values 0 to 3 match ePCM, eOggVorbis, eMpeg and eUnknown in order. The default value 0 is "PCM",
// so AudioFile sets eUnknown explicitly at construction. As in every table here, a null name ends
// the list.
const tEnumValue EAudioFileKind::sEnumValues[] = {
    {0, "PCM"}, {1, "Ogg/Vorbis"}, {2, "Mpeg Audio"}, {3, "Unknown"}, {0, nullptr}};

// The default 0x10000 is "WAV". Only the first four formats have named enumerators. The others can
// still be set from their literal, since a literal enum accepts any entry of this table. A literal
// not in the table leaves the current value unchanged.
const tEnumValue EAudioFileFormat::sEnumValues[] = {{0x10000, "WAV"},
                                                    {0x20000, "AIFF"},
                                                    {0x30000, "AU"},
                                                    {0x40000, "RAW"},
                                                    {0x50000, "PAF"},
                                                    {0x60000, "SVX"},
                                                    {0x70000, "NIST"},
                                                    {0x80000, "VOC"},
                                                    {0xA0000, "IRCAM"},
                                                    {0xB0000, "W64"},
                                                    {0xC0000, "MAT4"},
                                                    {0xD0000, "MAT5"},
                                                    {0xD03E8, "VorbisMk1"},
                                                    {0xD03E9, "Mpeg Audio Layer 1"},
                                                    {0xD03EA, "Mpeg Audio Layer 2"},
                                                    {0xD03EB, "Mpeg Audio Layer 3"},
                                                    {0, nullptr}};

// "MS ADPCM " keeps its trailing blank: stored descriptions spell it that way.
const tEnumValue EAudioFileEncoding::sEnumValues[] = {{1, "signed 8-bit"},
                                                      {2, "signed 16-bit"},
                                                      {3, "signed 24-bit"},
                                                      {4, "signed 32-bit"},
                                                      {5, "unsigned 8-bit"},
                                                      {6, "float 32-bit"},
                                                      {7, "float 64-bit"},
                                                      {0x10, "u-law"},
                                                      {0x11, "a-law"},
                                                      {0x12, "IMA ADPCM"},
                                                      {0x13, "MS ADPCM "},
                                                      {0x20, "GSM 6.10"},
                                                      {0x21, "Oki ADPCM"},
                                                      {0x30, "32k G721 ADPCM"},
                                                      {0x31, "24k G723 ADPCM"},
                                                      {0x32, "40k G723 ADPCM"},
                                                      {0x40, "DWVW 12-bit"},
                                                      {0x41, "DWVW 16-bit"},
                                                      {0x42, "DWVW 24-bit"},
                                                      {0x43, "DWVW N-bit"},
                                                      {1067, "Format Default"},
                                                      {1068, "Emphasis 50/15 US"},
                                                      {1069, "Emphasis CCITT J.17"},
                                                      {0, nullptr}};

// Here 0 is both "Format Default", which is also the enumeration's default, and the value of the
// end entry. A lookup must therefore stop on the null name, not on value 0. "Host CPU Endianess"
// holds both bits of the little and big values.
const tEnumValue EAudioFileEndianess::sEnumValues[] = {{0, "Format Default"},
                                                       {0x10000000, "Little Endian"},
                                                       {0x20000000, "Big Endian"},
                                                       {0x30000000, "Host CPU Endianess"},
                                                       {0, nullptr}};

} // namespace ODSP
