// Fuzz target: program and bank chunks decoded by the program bank (as a program, as the
// random-sound command's scratch record and as a bank), then encoded, decoded and encoded again:
// what was accepted must come back the same, and every text stays inside its field.
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "plugin/VSTProgram.h"

namespace {

void CheckTexts(const CVSTProgram& bank)
{
    for (int p = 0; p < CVSTProgram::kPrograms; ++p) {
        if (std::strlen(bank.GetProgramNamePtr(0, p)) >= CVSTProgram::kNameSize)
            fuzz::Fail("a program name runs past its field");
        char source[CVSTProgram::kSourceSize + 1];
        std::memset(source, 'x', sizeof source);
        bank.CopySourceName(p, 0, source);
        if (std::memchr(source, 0, CVSTProgram::kSourceField) == nullptr)
            fuzz::Fail("a source name runs past its field");
    }
    char label[CVSTProgram::kProgramLabelSize];
    bank.GetProgramLabel(0, label);
    if (std::memchr(label, 0, sizeof label) == nullptr)
        fuzz::Fail("the program label runs past its buffer");
}

// Encodes the current program, decodes that and encodes again: the two encodings match.
void CheckProgramRoundTrip(CVSTProgram& bank)
{
    static uint8_t first[CVSTProgram::kProgramChunkSize];
    void* out = nullptr;
    if (bank.GetProgramChunk(&out) != static_cast<int32_t>(sizeof first))
        fuzz::Fail("a program chunk has another size");
    std::memcpy(first, out, sizeof first);
    if (!bank.SetProgramChunk(first, sizeof first))
        fuzz::Fail("the bank refuses its own program chunk");
    bank.GetProgramChunk(&out);
    if (std::memcmp(out, first, sizeof first) != 0)
        fuzz::Fail("a program chunk does not survive a second round trip");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CVSTProgram* bank = new CVSTProgram;
    if (bank->SetProgramChunk(data, size)) {
        CheckTexts(*bank);
        CheckProgramRoundTrip(*bank);
    }
    if (bank->ImportProgram(data, size)) {
        const CVSTProgram::Record& r = bank->GetScratchRecord();
        if (std::memchr(r.name, 0, sizeof r.name) == nullptr)
            fuzz::Fail("the scratch record's name runs past its field");
    }
    if (bank->SetBankChunk(data, size)) {
        CheckTexts(*bank);
        // Static: a buffer this large costs a fresh mapping on every input under the sanitizer.
        static uint8_t first[CVSTProgram::kBankChunkSize];
        void* out = nullptr;
        if (bank->GetBankChunk(&out) != static_cast<int32_t>(sizeof first))
            fuzz::Fail("a bank chunk has another size");
        std::memcpy(first, out, sizeof first);
        if (!bank->SetBankChunk(first, sizeof first))
            fuzz::Fail("the bank refuses its own bank chunk");
        bank->GetBankChunk(&out);
        if (std::memcmp(out, first, sizeof first) != 0)
            fuzz::Fail("a bank chunk does not survive a second round trip");
    }
    return 0;
}
