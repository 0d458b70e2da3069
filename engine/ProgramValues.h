// The program bank as the parameter interface sees it: the stored values of the current program,
// its mix and global values and its source names. The plug-in's program bank implements it, so
// the parameter interface needs nothing of the plug-in layer.
//
// Threads: as the bank's own operations; the parameter interface reads the stored values on the
// thread that converts them.
#pragma once

class CProgramValues
{
public:
    static constexpr int kPrograms = 128;
    static constexpr int kSourceField = 96; // the stored part of source slot 0: 95 characters

    // The current part, and the program it plays (-1 before any selection).
    virtual int GetCurrentPart() const = 0;
    virtual int GetCurrentProgram() const = 0;
    // The 264 stored parameters of the part's program (program 0's when it has none).
    virtual float* GetParams(int part) = 0;
    virtual const float* GetParams(int part) const = 0;
    virtual float* GetMixValues(int part) = 0;
    virtual float* GetGlobalValues() = 0;
    // Source names: slot taken modulo 4; the destination holds at least kSourceField bytes.
    virtual void CopySourceName(int program, int slot, char* destination) const = 0;
    // Copies at most 95 characters into the current program's slot and zero-fills the rest.
    virtual void SetSourceName(int slot, const char* text) = 0;

protected:
    ~CProgramValues() = default;
};
