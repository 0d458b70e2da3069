// The program bank: selection, names, source names, attributes, chunks, sound commands, menus.
#include "plugin/VSTProgram.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "engine/UIMenuResource.h"
#include "platform/Endian.h"
#include "plugin/PresetBrowser.h"

namespace
{
constexpr size_t kNameOffset = 0;
constexpr size_t kParamsOffset = 32;

// Offsets of the source name and the attribute words in a record of n parameters.
constexpr size_t SourceOffset(int n)
{
    return kParamsOffset + static_cast<size_t>(n) * 4;
}
constexpr size_t AttributeOffset(int n)
{
    return SourceOffset(n) + CVSTProgram::kSourceField;
}

size_t BoundedLength(const char* text, size_t field)
{
    return text != nullptr ? strnlen(text, field) : 0;
}

// Copies at most max characters of text into a field of fieldSize bytes and zero-fills the rest.
void StoreText(char* field, size_t fieldSize, const char* text, size_t max)
{
    const size_t n = BoundedLength(text, max);
    std::memset(field, 0, fieldSize);
    if (n > 0)
        std::memcpy(field, text, n);
}

// Ends a decoded text within its field when it carries no terminator of its own.
void TerminateWithin(char* text, size_t field)
{
    if (strnlen(text, field) == field)
        text[field - 1] = 0;
}

// The built-in default record: a version-1 program chunk held as data.
struct DefaultChunkData
{
    std::array<uint8_t, CVSTProgram::kOldProgramChunkSize> bytes{};

    DefaultChunkData()
    {
        float p[CVSTProgram::kOldParams] = {};
        const std::pair<int, float> values[] = {
            {1, 64},   {6, 40},   {8, 64},   {9, 64},   {10, 64},  {11, 64},  {12, 80},  {13, 64},
            {14, 64},  {15, 64},  {16, 64},  {17, 64},  {18, 128}, {19, 64},  {20, 32},  {22, 64},
            {23, 64},  {31, 64},  {41, 7},   {43, 48},  {44, 50},  {45, 128}, {52, 18},  {53, 98},
            {58, 64},  {60, 128}, {61, 64},  {62, 40},  {65, 2},   {67, 99},  {68, 102}, {69, 76},
            {70, 51},  {71, 64},  {72, 127}, {73, 2},   {74, 61},  {75, 58},  {76, 62},  {77, 65},
            {78, 62},  {80, 1},   {82, 62},  {83, 25},  {84, 22},  {85, 66},  {92, 66.51181f},
            {93, 65.51181f},      {94, 57.44882f},      {95, 84.661415f},     {96, 83.65354f},
            {97, 128}, {98, 14},  {100, 1},  {101, 4},  {104, 8},  {107, 64}, {111, 64}, {113, 64},
            {118, 20}, {120, 127}, {121, 20}, {125, 20}, {127, 127}, {128, 20}, {132, 20}, {133, 20},
            {135, 20}, {141, 127},
        };
        for (const auto& [i, v] : values)
            p[i] = v;
        bytes[0] = 1;
        uint8_t* record = bytes.data() + CVSTProgram::kHeaderSize;
        std::memcpy(record + kNameOffset, "Init sound", 10);
        for (int i = 0; i < CVSTProgram::kOldParams; ++i)
            platform::StoreLE(std::span<uint8_t>(record, CVSTProgram::kOldRecordSize), kParamsOffset + 4 * i, p[i]);
        std::memcpy(record + SourceOffset(CVSTProgram::kOldParams), "Other\\_init.ord", 15);
        // The attribute words stay 0: new programs carry no categories.
    }
};

const DefaultChunkData& Default()
{
    static const DefaultChunkData data;
    return data;
}

// Parameters the random-sound command takes from each of its sixteen picks.
struct MergeGroup
{
    std::array<int16_t, 16> indices;
    int count;
};

constexpr MergeGroup kMergeGroups[16] = {
    {{46, 47, 48, 49, 104, 40, 41, 43, 44, 50, 151}, 11},
    {{56, 57, 58, 59, 60, 61, 62}, 7},
    {{1, 2, 3, 4, 5, 149, 62}, 7},
    {{7, 8, 9, 10, 11}, 5},
    {{14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 32, 33, 34, 35, 36}, 15},
    {{51, 63, 64, 113, 114, 116}, 6},
    {{117, 119, 120, 121, 123, 124, 126, 127, 128, 130}, 10},
    {{131, 133, 134, 135, 137, 138, 140, 141, 142, 144}, 10},
    {{105, 108, 107, 106}, 4},
    {{109, 112, 111, 110}, 4},
    {{99, 100, 101, 102}, 4},
    {{87, 80, 82, 83, 84, 85}, 6},
    {{89, 66, 67, 68, 69, 70, 71, 72}, 8},
    {{88, 73, 74, 75, 76, 77, 78, 79}, 8},
    {{90, 92, 93, 94, 95, 96, 97, 98}, 8},
    {{150, 45, 52, 53}, 4},
};
}  // namespace

const uint8_t* CVSTProgram::DefaultChunk()
{
    return Default().bytes.data();
}

CVSTProgram::CVSTProgram()
{
    m_currentPart = 0;
    m_partProgram[0] = -1;
    m_mix[0][2] = 100.0f;
    m_mix[0][3] = 64.0f;
    for (int i = 0; i < kPrograms; ++i)
    {
        m_partProgram[0] = i;
        SetProgramChunk(DefaultChunk(), kOldProgramChunkSize);
        for (int s = 1; s < kSourceSlots; ++s)
            std::memset(m_sources[i][s], 0, kSourceSize);
    }
    m_partProgram[0] = 0;
    m_mix[0][10] = 8.0f;
    m_global[2] = 127.0f;
    m_global[3] = 64.0f;
    m_global[4] = 100.0f;
    m_compareValid = 0;
    SetBankName("Default");
}

// ---- Selection ----

int CVSTProgram::PartProgram(int part) const
{
    if (part != 0)
        return 0;
    const int p = m_partProgram[0];
    return (p >= 0 && p < kPrograms) ? p : 0;
}

float* CVSTProgram::GetParams(int part)
{
    return m_params[PartProgram(part)];
}

const float* CVSTProgram::GetParams(int part) const
{
    return m_params[PartProgram(part)];
}

float* CVSTProgram::GetProgramParams(int program)
{
    return (program >= 0 && program < kPrograms) ? m_params[program] : nullptr;
}

int CVSTProgram::GetCurrentProgram() const
{
    return m_partProgram[0];
}

void CVSTProgram::SetCurrentProgram(int program)
{
    SetPartProgram(m_currentPart, program);
}

void CVSTProgram::SetPartProgram(int part, int program)
{
    if (part != 0 || static_cast<unsigned>(program) >= static_cast<unsigned>(kPrograms))
        return;
    m_partProgram[0] = program;
}

void CVSTProgram::SelectPart(int part)
{
    if (part != 0)
        return;
    m_currentPart = 0;
    if (m_partProgram[0] < 0)
        m_partProgram[0] = 0;
}

// ---- Names ----

void CVSTProgram::SetProgramName(int program, const char* text)
{
    if (static_cast<unsigned>(program) >= static_cast<unsigned>(kPrograms))
        return;
    StoreText(m_names[program], kNameSize, text, kNameSize - 1);
}

void CVSTProgram::CopyProgramName(int program, char* destination) const
{
    if (destination == nullptr)
        return;
    if (static_cast<unsigned>(program) >= static_cast<unsigned>(kPrograms))
    {
        destination[0] = 0;
        return;
    }
    const size_t n = BoundedLength(m_names[program], kNameSize - 1);
    std::memcpy(destination, m_names[program], n);
    destination[n] = 0;
}

const char* CVSTProgram::GetProgramNamePtr(int part, int program) const
{
    if (program < 0)
        return m_names[PartProgram(part)];
    return program < kPrograms ? m_names[program] : "";
}

void CVSTProgram::GetCurrentName(char* destination) const
{
    CopyProgramName(PartProgram(m_currentPart), destination);
}

void CVSTProgram::GetProgramLabel(int part, char* destination) const
{
    if (part != 0 || destination == nullptr)
        return;
    const int p = m_partProgram[0];
    if (p < 0 || p >= kPrograms)
    {
        std::snprintf(destination, kProgramLabelSize, "none");
        return;
    }
    char name[kNameSize];
    CopyProgramName(p, name);
    std::snprintf(destination, kProgramLabelSize, "%03d %s", p + 1, name);
}

// ---- Source names ----

void CVSTProgram::CopySourceName(int program, int slot, char* destination) const
{
    if (destination == nullptr)
        return;
    destination[0] = 0;
    if (static_cast<unsigned>(program) >= static_cast<unsigned>(kPrograms))
        return;
    const char* text = m_sources[program][slot & 3];
    const size_t n = BoundedLength(text, kSourceField - 1);
    std::memcpy(destination, text, n);
    destination[n] = 0;
}

void CVSTProgram::GetSourceName(int slot, char* destination) const
{
    if (destination == nullptr)
        return;
    CopySourceName(PartProgram(m_currentPart), slot, destination);
    if (std::strncmp(destination, "Custom Source", 13) == 0)
        destination[0] = 0;
}

void CVSTProgram::SetSourceName(int slot, const char* text)
{
    SetProgramSourceName(PartProgram(m_currentPart), slot, text);
}

void CVSTProgram::SetProgramSourceName(int program, int slot, const char* text)
{
    if (static_cast<unsigned>(program) >= static_cast<unsigned>(kPrograms))
        return;
    StoreText(m_sources[program][slot & 3], kSourceSize, text, kSourceField - 1);
}

// ---- Attributes ----

uint32_t CVSTProgram::GetAttribute(int k) const
{
    return GetProgramAttribute(PartProgram(m_currentPart), k);
}

uint32_t CVSTProgram::GetProgramAttribute(int program, int k) const
{
    if (static_cast<unsigned>(program) >= static_cast<unsigned>(kPrograms) ||
        static_cast<unsigned>(k) >= static_cast<unsigned>(kAttributes))
        return 0;
    return m_attributes[program][k] & 0xFFFFFFu;
}

void CVSTProgram::SetAttribute(int k, uint32_t value)
{
    if (static_cast<unsigned>(k) >= static_cast<unsigned>(kAttributes))
        return;
    m_attributes[PartProgram(m_currentPart)][k] = value & 0xFFFFFFu;
}

float* CVSTProgram::GetMixValues(int /*part*/)
{
    // Only part 0 exists; every part index that reaches the bank is 0.
    return m_mix[0];
}

// ---- Chunks ----

size_t CVSTProgram::ProgramChunkSizeFor(uint8_t version)
{
    return version > 2 ? kProgramChunkSize : kOldProgramChunkSize;
}

size_t CVSTProgram::BankChunkSizeFor(uint8_t version)
{
    return version > 2 ? kBankChunkSize : kOldBankChunkSize;
}

void CVSTProgram::DecodeRecord(const uint8_t* record, uint8_t version, const Target& target)
{
    const int n = version > 2 ? kParams : kOldParams;
    const size_t recordSize = version > 2 ? kRecordSize : kOldRecordSize;
    const std::span<const uint8_t> bytes(record, recordSize);

    std::memcpy(target.name, record + kNameOffset, kNameSize);
    TerminateWithin(target.name, kNameSize);
    for (int i = 0; i < n; ++i)
        platform::LoadLE(bytes, kParamsOffset + 4 * static_cast<size_t>(i), target.params[i]);
    // Slot 0 takes the 96 name bytes and the 32 attribute bytes behind them; the text ends
    // within the stored field.
    std::memcpy(target.source, record + SourceOffset(n), kSourceSize);
    TerminateWithin(target.source, kSourceField);
    for (int k = 0; k < kAttributes; ++k)
        platform::LoadLE(bytes, AttributeOffset(n) + 4 * static_cast<size_t>(k), target.attributes[k]);

    float* p = target.params;
    p[30] = 0.0f;
    p[31] = 64.0f;
    if (version == 1)
    {
        p[153] = 128.0f;
        if (p[118] < 1.0f)
            p[118] = 1.0f;
    }
    if (version <= 2)
    {
        for (int k = 0; k < 8; ++k)
        {
            const float f = static_cast<float>(k) * 0.0625f;
            for (int base : {154, 170, 186, 202})
            {
                p[base + 2 * k] = f;
                p[base + 2 * k + 1] = 0.0f;
            }
        }
        p[218] = 1.0f;
    }
}

void CVSTProgram::EncodeRecord(int program, uint8_t* record) const
{
    const std::span<uint8_t> bytes(record, kRecordSize);
    std::memcpy(record + kNameOffset, m_names[program], kNameSize);
    for (int i = 0; i < kParams; ++i)
        platform::StoreLE(bytes, kParamsOffset + 4 * static_cast<size_t>(i), m_params[program][i]);
    std::memcpy(record + SourceOffset(kParams), m_sources[program][0], kSourceField);
    for (int k = 0; k < kAttributes; ++k)
        platform::StoreLE(bytes, AttributeOffset(kParams) + 4 * static_cast<size_t>(k), m_attributes[program][k]);
}

CVSTProgram::Target CVSTProgram::ProgramTarget(int program)
{
    return Target{m_names[program], m_params[program], m_sources[program][0], m_attributes[program]};
}

int32_t CVSTProgram::GetProgramChunk(void** data)
{
    std::memset(m_chunk, 0, kHeaderSize);
    m_chunk[0] = kChunkVersion;
    EncodeRecord(PartProgram(m_currentPart), m_chunk + kHeaderSize);
    if (data != nullptr)
        *data = m_chunk;
    return static_cast<int32_t>(kProgramChunkSize);
}

int32_t CVSTProgram::GetBankChunk(void** data)
{
    std::memset(m_chunk, 0, kHeaderSize);
    m_chunk[0] = kChunkVersion;
    for (int i = 0; i < kPrograms; ++i)
        EncodeRecord(i, m_chunk + kHeaderSize + static_cast<size_t>(i) * kRecordSize);
    if (data != nullptr)
        *data = m_chunk;
    return static_cast<int32_t>(kBankChunkSize);
}

const uint8_t* CVSTProgram::CheckedProgramChunk(const void* data, size_t size)
{
    if (data == nullptr || size < kHeaderSize)
        return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(data);
    return size < ProgramChunkSizeFor(bytes[0]) ? nullptr : bytes;
}

bool CVSTProgram::SetProgramChunk(const void* data, size_t size)
{
    const uint8_t* bytes = CheckedProgramChunk(data, size);
    if (bytes == nullptr)
        return false;
    DecodeRecord(bytes + kHeaderSize, bytes[0], ProgramTarget(PartProgram(m_currentPart)));
    return true;
}

bool CVSTProgram::SetBankChunk(const void* data, size_t size)
{
    if (data == nullptr || size < kHeaderSize)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const uint8_t version = bytes[0];
    if (size < BankChunkSizeFor(version))
        return false;
    const size_t recordSize = version > 2 ? kRecordSize : kOldRecordSize;
    for (int i = 0; i < kPrograms; ++i)
        DecodeRecord(bytes + kHeaderSize + static_cast<size_t>(i) * recordSize, version, ProgramTarget(i));
    return true;
}

bool CVSTProgram::ImportProgram(const void* data, size_t size)
{
    const uint8_t* bytes = CheckedProgramChunk(data, size);
    if (bytes == nullptr)
        return false;
    DecodeRecord(bytes + kHeaderSize, bytes[0],
                 Target{m_scratch.name, m_scratch.params, m_scratch.source, m_scratch.attributes});
    return true;
}

// ---- Sound commands ----

void CVSTProgram::InitParams(float* params)
{
    if (params == nullptr)
        return;
    std::memset(params, 0, sizeof(float) * kParams);
    const std::pair<int, float> values[] = {
        {1, 127},  {6, 40},   {8, 64},   {9, 64},   {10, 64},  {11, 64},  {12, 80},  {13, 64},
        {14, 64},  {15, 64},  {16, 64},  {17, 64},  {18, 64},  {19, 64},  {20, 32},  {22, 64},
        {23, 64},  {31, 64},  {41, 3},   {43, 48},  {44, 50},  {45, 7},   {58, 64},  {60, 128},
        {61, 64},  {62, 40},  {65, 2},   {67, 50},  {68, 70},  {69, 76},  {70, 60},  {71, 64},
        {72, 64},  {74, 61},  {75, 58},  {76, 62},  {78, 62},  {82, 74},  {83, 45},  {84, 56},
        {85, 61},  {100, 1},  {101, 4},  {104, 8},  {107, 64}, {111, 64}, {113, 64}, {118, 20},
        {120, 127}, {121, 20}, {125, 20}, {127, 127}, {128, 20}, {132, 20}, {133, 20}, {135, 20},
        {141, 127},
    };
    for (const auto& [i, v] : values)
        params[i] = v;
}

void CVSTProgram::InitSound()
{
    const int p = PartProgram(m_currentPart);
    SetProgramName(p, "Init sound");
    InitParams(m_params[p]);
    std::memset(m_sources[p], 0, sizeof(m_sources[p]));
}

void CVSTProgram::StoreCompare()
{
    const int p = PartProgram(m_currentPart);
    std::memcpy(m_compareParams, m_params[p], sizeof(m_compareParams));
    std::memcpy(m_compareName, m_names[p], sizeof(m_compareName));
    std::memcpy(m_compareSources, m_sources[p], sizeof(m_compareSources));
    m_compareValid = 1;
}

void CVSTProgram::RestoreCompare()
{
    if (m_compareValid == 0)
        return;
    const int p = PartProgram(m_currentPart);
    std::memcpy(m_params[p], m_compareParams, sizeof(m_compareParams));
    std::memcpy(m_names[p], m_compareName, sizeof(m_compareName));
    std::memcpy(m_sources[p], m_compareSources, sizeof(m_compareSources));
}

void CVSTProgram::MergeProgram(CPresetBrowser* browser)
{
    const int p = PartProgram(m_currentPart);
    float* params = m_params[p];
    params[6] = 40.0f;
    for (const MergeGroup& group : kMergeGroups)
    {
        const uint8_t* chunk = browser != nullptr ? browser->PickRandom() : nullptr;
        if (chunk != nullptr)
            ImportProgram(chunk, kProgramChunkSize);
        for (int j = 0; j < group.count; ++j)
            params[group.indices[static_cast<size_t>(j)]] = m_scratch.params[group.indices[static_cast<size_t>(j)]];
    }
    StoreText(m_sources[p][0], kSourceSize, m_scratch.source, kSourceField - 1);
}

// ---- Menus and bank name ----

void CVSTProgram::UpdateProgramMenu(CUIMenuResource& menus, int program)
{
    for (int i = 0; i < kPrograms; ++i)
    {
        if (program >= 0 && i != program)
            continue;
        char name[kNameSize];
        CopyProgramName(i, name);
        // "%03d %s" cut to 31 characters.
        char full[kLabelSize + 16];
        std::snprintf(full, sizeof(full), "%03d %s", i + 1, name);
        char label[kLabelSize];
        StoreText(label, kLabelSize, full, kLabelSize - 1);
        if (std::strncmp(label, m_menuLabels[i], kLabelSize) == 0)
            continue;
        std::memcpy(m_menuLabels[i], label, kLabelSize);
        menus.SetItem(kFirstProgramMenu + i / 16, i % 16 + 1, 0, m_menuLabels[i]);
    }
}

const char* CVSTProgram::GetMenuLabel(int program) const
{
    return (program >= 0 && program < kPrograms) ? m_menuLabels[program] : "";
}

void CVSTProgram::SetBankName(const char* name)
{
    StoreText(m_bankName, kBankNameSize, name, kBankNameSize - 1);
}

// ---- Files ----

namespace
{
bool WriteFile(const char* path, const uint8_t* header, size_t headerSize, const void* chunk, size_t chunkSize)
{
    if (path == nullptr || *path == 0)
        return false;
    std::FILE* file = std::fopen(path, "wbe");
    if (file == nullptr)
        return false;
    bool ok = std::fwrite(header, 1, headerSize, file) == headerSize;
    ok = ok && std::fwrite(chunk, 1, chunkSize, file) == chunkSize;
    ok = (std::fclose(file) == 0) && ok;
    return ok;
}

constexpr uint8_t kMagic[4] = {'C', 'c', 'n', 'K'};
constexpr uint8_t kBankMagic[4] = {'F', 'B', 'C', 'h'};
constexpr uint8_t kProgramMagic[4] = {'F', 'P', 'C', 'h'};
constexpr uint8_t kPluginId[4] = {'O', 'T', 'S', 'R'};
}  // namespace

void WriteChunkFileHeader(EChunkFileKind kind, const char* programName, uint8_t* header)
{
    const bool bank = kind == EChunkFileKind::Bank;
    const size_t size = bank ? CVSTProgram::kBankFileHeaderSize : CVSTProgram::kProgramFileHeaderSize;
    const std::span<uint8_t> bytes(header, size);
    std::memset(header, 0, size);
    std::memcpy(header + 0, kMagic, 4);
    std::memcpy(header + 8, bank ? kBankMagic : kProgramMagic, 4);
    platform::StoreBE(bytes, 12, uint32_t{3});
    std::memcpy(header + 16, kPluginId, 4);
    platform::StoreBE(bytes, 20, uint32_t{1});
    platform::StoreBE(bytes, 24, uint32_t{1024});
    if (bank)
    {
        platform::StoreBE(bytes, 156, static_cast<uint32_t>(CVSTProgram::kBankFileSize));
    }
    else
    {
        const size_t n = BoundedLength(programName, CVSTProgram::kFileNameField - 1);
        if (n > 0)
            std::memcpy(header + 28, programName, n);
        platform::StoreBE(bytes, 56, static_cast<uint32_t>(CVSTProgram::kProgramFileSize));
    }
}

bool CVSTProgram::SaveBank(const char* path)
{
    uint8_t header[kBankFileHeaderSize];
    WriteChunkFileHeader(EChunkFileKind::Bank, nullptr, header);
    void* chunk = nullptr;
    const int32_t size = GetBankChunk(&chunk);
    return WriteFile(path, header, sizeof(header), chunk, static_cast<size_t>(size));
}

bool CVSTProgram::SaveProgram(const char* path)
{
    uint8_t header[kProgramFileHeaderSize];
    char name[kNameSize];
    GetCurrentName(name);
    WriteChunkFileHeader(EChunkFileKind::Program, name, header);
    void* chunk = nullptr;
    const int32_t size = GetProgramChunk(&chunk);
    return WriteFile(path, header, sizeof(header), chunk, static_cast<size_t>(size));
}

bool ReadChunkFile(const char* path, EChunkFileKind kind, bool checkHeader, uint8_t* chunk, size_t& bytesRead)
{
    bytesRead = 0;
    if (path == nullptr || *path == 0 || chunk == nullptr)
        return false;
    const bool bank = kind == EChunkFileKind::Bank;
    const size_t headerSize = bank ? CVSTProgram::kBankFileHeaderSize : CVSTProgram::kProgramFileHeaderSize;
    const size_t chunkSize = bank ? CVSTProgram::kBankChunkSize : CVSTProgram::kProgramChunkSize;
    std::FILE* file = std::fopen(path, "rbe");
    if (file == nullptr)
        return false;
    uint8_t header[CVSTProgram::kBankFileHeaderSize] = {};
    bool ok = std::fread(header, 1, headerSize, file) == headerSize;
    if (ok && checkHeader)
    {
        ok = std::memcmp(header, kMagic, 4) == 0 && std::memcmp(header + 8, bank ? kBankMagic : kProgramMagic, 4) == 0 &&
             std::memcmp(header + 16, kPluginId, 4) == 0;
    }
    if (ok)
    {
        std::memset(chunk, 0, chunkSize);
        bytesRead = std::fread(chunk, 1, chunkSize, file);
    }
    std::fclose(file);
    return ok;
}
