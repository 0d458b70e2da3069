// The bank of 128 programs of one plug-in instance: names, stored parameters, source names and
// attribute words, the part's mix values and the global values, the compare buffer, the program
// menus' labels, and the program and bank chunks with their .fxp/.fxb files.
//
// Chunks: a 4-byte header (version byte, three zeros) followed by one record (program chunk) or
// 128 records (bank chunk). Records are 1216 bytes (version 3 and above: name 32, 264 floats,
// source name 96, 8 attribute words) or 960 bytes (versions 1 and 2: 200 floats). All numbers are
// little-endian. Writers always write version 3; readers take every version and bring old
// records up to date.
//
// The chunk readers take the size of what they are given: a chunk shorter than its header and
// its version's full record(s) is refused (false) and nothing changes. Every stored text is
// bounded by its field: a name keeps at most 31 characters, a source name at most 95, and a
// record without terminators never makes a later text operation read past the field.
//
// Threads: the user-interface thread (editor commands, host program, name and chunk calls); the
// parameter interface reads the stored values when it converts them. The plug-in object mutes
// the engine while programs or chunks change. Nothing here allocates, except the file writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/ParamNames.h"
#include "engine/ProgramValues.h"

class CUIMenuResource;
class CPresetBrowser;
class CPIBase;

class CVSTProgram : public CProgramValues
{
public:
    // kPrograms (128) and kSourceField (96) come from CProgramValues.
    static constexpr int kParams = kParamCount;
    static constexpr int kOldParams = 200;
    static constexpr int kNameSize = 32; // 31 characters and a terminator
    static constexpr int kSourceSlots = 4;
    static constexpr int kSourceSize = 128; // one source-name slot
    static constexpr int kAttributes = 8;
    static constexpr int kMixValues = kMixCount;
    static constexpr int kGlobalValues = kGlobalCount;
    static constexpr int kLabelSize = 32;
    static constexpr int kBankNameSize = 128;

    static constexpr uint8_t kChunkVersion = 3;
    static constexpr size_t kHeaderSize = 4;
    static constexpr size_t kRecordSize = 32 + kParams * 4 + kSourceField + kAttributes * 4; // 1216
    static constexpr size_t kOldRecordSize =
        32 + kOldParams * 4 + kSourceField + kAttributes * 4;                             // 960
    static constexpr size_t kProgramChunkSize = kHeaderSize + kRecordSize;                // 1220
    static constexpr size_t kBankChunkSize = kHeaderSize + kPrograms * kRecordSize;       // 155,652
    static constexpr size_t kOldProgramChunkSize = kHeaderSize + kOldRecordSize;          // 964
    static constexpr size_t kOldBankChunkSize = kHeaderSize + kPrograms * kOldRecordSize; // 122,884

    // .fxb / .fxp files: a big-endian header before the chunk.
    static constexpr size_t kBankFileHeaderSize = 160;
    static constexpr size_t kProgramFileHeaderSize = 60;
    static constexpr size_t kBankFileSize = kBankFileHeaderSize + kBankChunkSize; // 155,812
    static constexpr size_t kProgramFileSize = kProgramFileHeaderSize + kProgramChunkSize; // 1280
    static constexpr int kFileNameField = 28; // the program file's name: 27 characters

    // The program menus: 8 menus of 16 programs.
    static constexpr int32_t kFirstProgramMenu = 10041;

    // One decoded record without a home in the bank (the random-sound command's scratch).
    struct Record
    {
        char name[kNameSize];
        float params[kParams];
        uint32_t attributes[kAttributes];
        char source[kSourceSize];
    };

    CVSTProgram();
    virtual ~CVSTProgram() = default;

    CVSTProgram(const CVSTProgram&) = delete;
    CVSTProgram& operator=(const CVSTProgram&) = delete;

    // ---- Program selection and names (the current program is the current part's) ----
    int GetCurrentPart() const override { return mCurrentPart; }
    // The 264 stored parameters of the part's program (program 0's when it has none).
    float* GetParams(int part) override;
    const float* GetParams(int part) const override;
    // The parameters of any program; null out of range.
    float* GetProgramParams(int program);
    int GetCurrentProgram() const override;
    // Ignored for programs outside 0..127.
    void SetCurrentProgram(int program);
    void SetPartProgram(int part, int program);
    // Makes the part current (only part 0 exists); a part without a program gets program 0.
    void SelectPart(int part);

    // Copies at most 31 characters, zero-fills the rest of the 32-byte field.
    void SetProgramName(int program, const char* text);
    // The name with its terminator into a buffer of at least 32 bytes.
    void CopyProgramName(int program, char* destination) const;
    // The name of the program, of the part's program when program < 0 (always terminated within
    // its 32 bytes: a decoded name without a terminator is cut to 31 characters).
    const char* GetProgramNamePtr(int part, int program) const;
    // The current program's name (bounded copy into the destination of at least 32 bytes).
    void GetCurrentName(char* destination) const;
    // Part 0 only: "%03d %s" (number from 1, name) or "none"; at most 40 bytes with terminator.
    static constexpr int kProgramLabelSize = 40;
    void GetProgramLabel(int part, char* destination) const;

    // Source names: slot taken modulo 4; the destination holds at least 96 bytes.
    // The empty text when the slot's text begins with "Custom Source".
    void GetSourceName(int slot, char* destination) const;
    void CopySourceName(int program, int slot, char* destination) const override;
    // Copies at most 95 characters into the current program's slot and zero-fills the rest.
    void SetSourceName(int slot, const char* text) override;
    void SetProgramSourceName(int program, int slot, const char* text);

    // The low 24 bits of attribute word k of the current program (k outside 0..7: 0, ignored).
    uint32_t GetAttribute(int k) const;
    void SetAttribute(int k, uint32_t value);
    uint32_t GetProgramAttribute(int program, int k) const;

    // ---- Mix and global values (stored units) ----
    float* GetMixValues(int part) override;
    float* GetGlobalValues() override { return mGlobal; }

    // ---- Chunks ----
    // The parameter interface whose stored ranges every decoded record is held to (the plug-in
    // object sets it once; without it decoded values are kept as they stand).
    void SetValueLimits(const CPIBase* limits) { mLimits = limits; }
    // Encodes the current program (1220 bytes) or the bank (155,652 bytes) into the chunk buffer
    // and hands out its address; valid until the next call of either getter.
    int32_t GetProgramChunk(void** data);
    int32_t GetBankChunk(void** data);
    // Decode one record into the current program, 128 records into the bank, or one record into
    // the scratch record. False (nothing changed) when the size is short of the header and the
    // version's full record(s), or the data is null.
    bool SetProgramChunk(const void* data, size_t size);
    bool SetBankChunk(const void* data, size_t size);
    bool ImportProgram(const void* data, size_t size);
    const Record& GetScratchRecord() const { return mScratch; }
    // The size a chunk of this version byte needs.
    static size_t ProgramChunkSizeFor(uint8_t version);
    // The bytes of a program chunk that holds its version's full record; null otherwise.
    static const uint8_t* CheckedProgramChunk(const void* data, size_t size);
    static size_t BankChunkSizeFor(uint8_t version);

    // ---- Sound commands ----
    void InitSound();
    static void InitParams(float* params);
    void StoreCompare();
    void RestoreCompare();
    bool IsCompareValid() const { return mCompareValid != 0; }
    // A random sound from parameter groups of presets the browser picks (null: no presets).
    void MergeProgram(CPresetBrowser* browser);

    // ---- Menus, bank name, files ----
    // Relabels the program menus for one program, or all when program < 0.
    void UpdateProgramMenu(CUIMenuResource& menus, int program);
    const char* GetMenuLabel(int program) const;
    const char* GetBankName() const { return mBankName; }
    void SetBankName(const char* name);
    // Write the .fxb / .fxp file, replacing one that exists only once the new one is written
    // whole. False when it was not: the older file is then unchanged and *failure (when given)
    // says why.
    bool SaveBank(const char* path, std::string* failure = nullptr);
    bool SaveProgram(const char* path, std::string* failure = nullptr);

    // The built-in default program chunk (version 1, 964 bytes): "Init sound".
    static const uint8_t* DefaultChunk();

private:
    struct Target
    {
        char* name;
        float* params;
        char* source; // slot 0, 128 bytes
        uint32_t* attributes;
    };
    void DecodeRecord(const uint8_t* record, uint8_t version, const Target& target) const;
    void EncodeRecord(int program, uint8_t* record) const;
    Target ProgramTarget(int program);
    int PartProgram(int part) const;

    const CPIBase* mLimits = nullptr;
    int32_t mPartProgram[1] = {-1};
    int32_t mCurrentPart = 0;
    char mNames[kPrograms][kNameSize] = {};
    float mParams[kPrograms][kParams] = {};
    uint32_t mAttributes[kPrograms][kAttributes] = {};
    char mSources[kPrograms][kSourceSlots][kSourceSize] = {};
    uint8_t mCompareValid = 0;
    char mCompareName[kNameSize] = {};
    float mCompareParams[kParams] = {};
    char mCompareSources[kSourceSlots][kSourceSize] = {};
    float mMix[1][kMixValues] = {};
    float mGlobal[kGlobalValues] = {};
    char mMenuLabels[kPrograms][kLabelSize] = {};
    char mBankName[kBankNameSize] = {};
    uint8_t mChunk[kBankChunkSize] = {};
    Record mScratch = {};
};

// Reading .fxb/.fxp files (the plug-in object's loaders and the preset pool).
enum class EChunkFileKind
{
    Bank,    // 160-byte header, "FBCh", chunk up to 155,652 bytes
    Program, // 60-byte header, "FPCh", chunk up to 1220 bytes
};

// Reads the file's header and its chunk into `chunk` (kBankChunkSize or kProgramChunkSize
// bytes, zero-filled first) and the number of chunk bytes the file held into `bytesRead`.
// With checkHeader, "CcnK" at 0, "FBCh"/"FPCh" at 8 and "OTSR" at 16 must match. False when the
// file does not open, its header is short or does not match; the chunk is then untouched.
bool ReadChunkFile(const char* path, EChunkFileKind kind, bool checkHeader, uint8_t* chunk,
                   size_t& bytesRead);

// Writes a .fxb/.fxp header for the chunk size into `header` (160 or 60 bytes); for a program
// the name (27 characters at most; null or "" gives zeros).
void WriteChunkFileHeader(EChunkFileKind kind, const char* programName, uint8_t* header);
