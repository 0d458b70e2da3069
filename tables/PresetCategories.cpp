// The five category vocabularies that tag presets: their titles and entry names.
#include "tables/PresetCategories.h"

namespace {

constexpr const char* kTypeNames[kCategoryTypes] = {"Category", "Source", "Timbre", "Expression",
                                                    "Style"};

// Rows list fewer names than kCategoryEntries, so their remaining entries are null pointers. The
// two empty names in the first row keep "Favourites" at index 17, the last of the kCategoryButtons
// positions.
constexpr const char* kCategoryNames[kCategoryTypes][kCategoryEntries] = {
    {"Ambient", "Bass", "Brass", "Drums", "Flute", "Keys", "Mallet", "Organ", "Percussion", "Reed",
     "Soundeffect", "String", "Synth", "Vocal", "Other", "", "", "Favourites"},
    {"Acoustic", "Electric", "Analog", "Digital", "Synthetic", "Sampled", "FM", "Additive",
     "Spectral", "Waveshape", "Physical model", "Solo", "Ensemble", "Dry", "Processed", "Layered",
     "Sequence"},
    {"Bright", "Dark", "Warm", "Cold", "Fat", "Thin", "Hard", "Soft", "Distorted", "Clean",
     "Harmonic", "Dissonant", "Noise", "Metallic", "Wooden"},
    {"Natural", "Synthetic", "Slow attack", "Plucked", "Sustained", "Long release", "Struck",
     "Motion", "Pad", "Solo", "Ensemble", "Sweep", "Arpeggio", "Expressive", "Random"},
    {"Avantgarde", "Classical", "Film Music", "Electronica", "DnB", "House", "Techno", "Industrial",
     "Dance", "HipHop", "Rock", "Pop", "Jazz", "World Music"},
};
} // namespace

const char* GetCategoryTypeName(int type)
{
    // Any type outside 0..kCategoryTypes-1 gives an empty string, never a null pointer.
    return (type >= 0 && type < kCategoryTypes) ? kTypeNames[type] : "";
}

const char* GetCategoryName(int type, int index)
{
    // Both indices are range-checked before the array is read.
    if (type < 0 || type >= kCategoryTypes || index < 0 || index >= kCategoryEntries)
        return "";
    const char* text = kCategoryNames[type][index];
    // Slots past a row's listed names are null and come back as "". For example, Style (type 4)
    // names 14 entries, so its indices 14 to 31 all give "".
    return text != nullptr ? text : "";
}
