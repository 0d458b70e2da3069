// Sets of named flags; SpecTypeFlags names the representations a spectrum holds.
#pragma once

#include "odsp/Component.h"
#include "odsp/Err.h"

#include <bitset>
#include <cstddef>
#include <stdexcept>

namespace ODSP {

// One named flag; a table ends with an entry whose name is null.
struct tFlagValue
{
    int bit;
    const char* name;
};

class FlagsBase : public Component
{
public:
    explicit FlagsBase(const tFlagValue* names) : mFlagValues(names) { }
    FlagsBase(const FlagsBase&) = default;
    FlagsBase& operator=(const FlagsBase&) = default;

    virtual unsigned GetNFlags() const = 0;
    // Bits beyond the set throw std::out_of_range("invalid bitset<N> position").
    virtual void SetFlag(unsigned bit, bool value) = 0;
    virtual bool IsSet(unsigned bit) const = 0;

    // Exact match in table order; an unknown name throws IllegalValue.
    unsigned GetFlagByName(const char* name) const;
    // The first entry with that bit; a bit not in the table throws IllegalValue.
    const char* GetFlagName(unsigned bit) const;
    const tFlagValue* GetFlagTable() const { return mFlagValues; }

    // Stores the name of every set flag; reading clears every flag, then sets each name read.
    void WriteTo(Storage& storage) const override;
    void ReadFrom(Storage& storage) override;
    const char* GetClassName() const override { return nullptr; }

protected:
    const tFlagValue* mFlagValues;
};

template <std::size_t N> class Flags : public FlagsBase
{
public:
    explicit Flags(const tFlagValue* names) : FlagsBase(names) { }
    unsigned GetNFlags() const override { return N; }
    void SetFlag(unsigned bit, bool value) override { mBits.set(Checked(bit), value); }
    bool IsSet(unsigned bit) const override { return mBits.test(Checked(bit)); }
    const std::bitset<N>& Bits() const { return mBits; }

protected:
    static std::size_t Checked(unsigned bit)
    {
        if (bit >= N)
            throw std::out_of_range("invalid bitset<N> position");
        return bit;
    }
    std::bitset<N> mBits;
};

// A named member bound to one bit of its flag set.
class FlagRef
{
public:
    FlagRef(FlagsBase& owner, unsigned bit) : mOwner(&owner), mBit(bit) { }
    operator bool() const { return mOwner->IsSet(mBit); }
    FlagRef& operator=(bool value)
    {
        mOwner->SetFlag(mBit, value);
        return *this;
    }
    FlagRef& operator=(const FlagRef& other) { return *this = static_cast<bool>(other); }

private:
    FlagsBase* mOwner;
    unsigned mBit;
};

// Which representations a spectrum holds: 0 Complex, 1 Polar, 2 MagPhase (set by default),
// 3 MagPhaseBPF.
class SpecTypeFlags : public Flags<4>
{
public:
    static const tFlagValue sFlagValues[];
    enum
    {
        eComplex = 0,
        ePolar = 1,
        eMagPhase = 2,
        eMagPhaseBPF = 3
    };

    SpecTypeFlags() : Flags<4>(sFlagValues) { mBits.set(eMagPhase); }
    SpecTypeFlags(const SpecTypeFlags& other) : Flags<4>(other.mFlagValues) { mBits = other.mBits; }
    SpecTypeFlags& operator=(const SpecTypeFlags& other)
    {
        mFlagValues = other.mFlagValues;
        mBits = other.mBits;
        return *this;
    }
    bool operator==(const SpecTypeFlags& other) const { return mBits == other.mBits; }

    SpecTypeFlags* Copy() const { return new SpecTypeFlags(*this); }
    virtual SpecTypeFlags* NewDefault() const { return new SpecTypeFlags(); }
    Component* ShallowCopy() const override { return Copy(); }
    Component* DeepCopy() const override { return Copy(); }

    FlagRef bComplex{*this, eComplex};
    FlagRef bPolar{*this, ePolar};
    FlagRef bMagPhase{*this, eMagPhase};
    FlagRef bMagPhaseBPF{*this, eMagPhaseBPF};
};

// The process-wide flag set with the default bits.
SpecTypeFlags& DefaultSpecTypeFlags();

} // namespace ODSP
