// The bank of 128 programs of the plug-in.
// Minimal stand-in until the program bank lands: every program is the built-in default.
#pragma once

#include <cstdint>

class CVSTProgram
{
public:
    static constexpr int kPrograms = 128;
    static constexpr int kParams = 264;

    CVSTProgram() = default;
    virtual ~CVSTProgram() = default;

    int GetCurrentPart() const { return 0; }
    int GetCurrentProgram() const { return m_current; }
    void SetCurrentProgram(int p)
    {
        if (p >= 0 && p < kPrograms)
            m_current = p;
    }
    void SetPartProgram(int /*part*/, int p) { SetCurrentProgram(p); }
    // The part's 16 mix values and the 16 global values in stored units; the parameter interface
    // reads and writes them by index.
    float* GetMixValues(int /*part*/) { return m_mix; }
    float* GetGlobalValues() { return m_global; }
    // The stored parameter block of the part's current program.
    float* GetParams(int /*part*/) { return m_params; }
    void SetProgramName(const char* /*name*/) {}
    // Writes the program's name (at most 24 characters and a terminator).
    void CopyProgramName(int /*program*/, char* text) const
    {
        const char* name = "Init sound";
        int i = 0;
        for (; name[i] != 0; ++i)
            text[i] = name[i];
        text[i] = 0;
    }
    void UpdateProgramMenu(int /*program*/) {}
    int32_t GetProgramChunk(void** data)
    {
        *data = nullptr;
        return 0;
    }
    int32_t GetBankChunk(void** data)
    {
        *data = nullptr;
        return 0;
    }
    void SetProgramChunk(const void* /*data*/, int32_t /*size*/) {}
    void SetBankChunk(const void* /*data*/, int32_t /*size*/) {}

private:
    int m_current = 0;
    float m_params[kParams] = {};
    float m_mix[16] = {0, 0, 100, 64, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0};
    float m_global[16] = {0, 0, 127, 64, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};
