// Value mappings (linear range, note to frequency, controller value to ratio) and their
// named factories, listed in a process-wide registry.
#pragma once

#include "odsp/Array.h"

#include <string>
#include <vector>

namespace ODSP {

class Mapping
{
public:
    virtual ~Mapping() = default;
    virtual TData Map(TData x) = 0;
    // Reads the arguments it needs without checking the array's size.
    virtual void Set(DataArray& arguments) = 0;
};

// Arguments: input minimum, input maximum, output minimum, output maximum.
class LinearMapping : public Mapping
{
public:
    TData Map(TData x) override { return (x - mInputMin) * mSlope + mOutputMin; }
    void Set(DataArray& a) override
    {
        mInputMin = a[0];
        mOutputMin = a[2];
        mSlope = (a[3] - a[2]) / (a[1] - a[0]);
    }

private:
    TData mInputMin = 0;
    TData mOutputMin = 0;
    TData mSlope = 1;
};

// Arguments: reference note and frequency; none gives note 69 at 440 Hz.
class NoteToFreqMapping : public Mapping
{
public:
    TData Map(TData x) override;
    void Set(DataArray& a) override;

private:
    TData mReferenceNote = 69;
    TData mReferenceFrequency = 440;
};

// Argument: range in semitones of a 14-bit controller around its centre 8192.
class ValueToRatioMapping : public Mapping
{
public:
    TData Map(TData x) override;
    void Set(DataArray& a) override { mRange = a[0]; }

private:
    TData mRange = 0;
};

class MappingFactory
{
public:
    virtual Mapping* Create() = 0;
    virtual ~MappingFactory() = default;
    const std::string& GetName() const { return mName; }

    // The factories in registration order: "linear", "NoteToFreq", "ValueToRatio".
    static const std::vector<MappingFactory*>& Factories();

protected:
    explicit MappingFactory(const std::string& name) : mName(name) { }
    static void Register(MappingFactory* factory);

private:
    std::string mName;
};

class LinearMappingFactory : public MappingFactory
{
public:
    LinearMappingFactory() : MappingFactory("linear") { Register(this); }
    Mapping* Create() override { return new LinearMapping; }
};

class NoteToFreqMappingFactory : public MappingFactory
{
public:
    NoteToFreqMappingFactory() : MappingFactory("NoteToFreq") { Register(this); }
    Mapping* Create() override { return new NoteToFreqMapping; }
};

class ValueToRatioMappingFactory : public MappingFactory
{
public:
    ValueToRatioMappingFactory() : MappingFactory("ValueToRatio") { Register(this); }
    Mapping* Create() override { return new ValueToRatioMapping; }
};

} // namespace ODSP
