// Enumeration value with its table of (value, literal) pairs.
#pragma once

#include "odsp/Component.h"
#include "odsp/Err.h"

namespace ODSP {

// One literal of an enumeration; a table ends with an entry whose literal is null.
struct tEnumValue
{
    int value;
    const char* name;
};

// The value is stored as given, also one without a table entry. Subclasses supply only their
// table and default value.
class Enum : public Component
{
public:
    Enum(const tEnumValue* table, int value) : mEnumValues(table), mValue(value) { }
    Enum(const Enum&) = default;
    Enum& operator=(const Enum&) = default;

    int GetValue() const { return mValue; }
    void SetValue(int value) { mValue = value; }
    const tEnumValue* GetEnumTable() const { return mEnumValues; }

    // The literal of the first entry with the current value; "IllegalValue" when none has it.
    const char* GetString() const;
    // Exact, case-sensitive match in table order; throws IllegalValue and keeps the value when
    // nothing matches.
    void SetFromString(const char* text);
    // Sets the value of a matching literal; answers false and keeps the value otherwise.
    bool TrySetFromString(const char* text);

    // A new object of the same class holding this value.
    Enum* Copy() const;
    virtual Enum* NewDefault() const = 0;

    Component* ShallowCopy() const override { return Copy(); }
    Component* DeepCopy() const override { return Copy(); }
    const char* GetClassName() const override { return nullptr; }
    void WriteTo(Storage& storage) const override;
    void ReadFrom(Storage& storage) override;

    bool operator==(int value) const { return mValue == value; }
    operator int() const { return mValue; }

private:
    const tEnumValue* mEnumValues;
    int mValue;
};

// The members every enumeration subclass has: its table, default value, constructors, NewDefault.
#define ODSP_ENUM_BODY(Name, DefaultValue)                                                         \
public:                                                                                            \
    static const ::ODSP::tEnumValue sEnumValues[];                                                 \
    static constexpr int sDefault = DefaultValue;                                                  \
    Name() : ::ODSP::Enum(sEnumValues, sDefault) { }                                               \
    Name(int value) : ::ODSP::Enum(sEnumValues, value) { }                                         \
    Name(const Name&) = default;                                                                   \
    Name& operator=(const Name&) = default;                                                        \
    Name& operator=(int value)                                                                     \
    {                                                                                              \
        SetValue(value);                                                                           \
        return *this;                                                                              \
    }                                                                                              \
    ::ODSP::Enum* NewDefault() const override                                                      \
    {                                                                                              \
        return new Name();                                                                         \
    }

} // namespace ODSP
