// Enumerations with their literal tables and the flag sets.
#include "odsp/Enumerations.h"
#include "odsp/Flags.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace ODSP;

// Each case pairs a heap enumeration, the value a new object reports, and some value/literal pairs
// from its table; the pairs only cover part of each table, so the table is counted separately at
// the end.
TEST(Enum, LiteralTablesAndDefaults)
{
    // Each enumeration starts at its default and names every value of its table.
    struct Case
    {
        std::unique_ptr<Enum> e;
        int defaultValue;
        std::vector<std::pair<int, std::string>> literals;
    };
    Case cases[] = {
        {std::make_unique<EScale>(), 0, {{0, "Linear"}, {1, "Log"}}},
        {std::make_unique<EWindowType>(),
         11,
         {{0, "KaiserBessel17"},
          {6, "KaiserBessel35"},
          {7, "BlackmanHarris74"},
          {10, "BlackmanHarris92"},
          {11, "Hamming"},
          {13, "BlackmanHarris92 MainLobe"},
          {16, "Sine"}}},
        {std::make_unique<EWindowNormalize>(),
         1,
         {{0, "NoNormalization"}, {3, "NormalizationForMaximizingMagnitude"}}},
        {std::make_unique<EInterpolation>(),
         2,
         {{0, "Step"}, {4, "2ond_order_Polynomial"}, {8, "nth_order_Polynomial"}}},
        {std::make_unique<EPhaseGeneration>(), 0, {{0, "Align"}, {2, "Continuation"}}},
    };
    // Each case is checked in both directions: value to literal through GetString, then literal
    // back to value through SetFromString.
    for (Case& c : cases) {
        EXPECT_EQ(c.e->GetValue(), c.defaultValue);
        for (const auto& [value, literal] : c.literals) {
            c.e->SetValue(value);
            EXPECT_EQ(c.e->GetString(), literal);
            // Setting -1 first means the following GetValue can only pass if SetFromString wrote
            // the value itself, not if the previous SetValue left it there.
            c.e->SetValue(-1);
            c.e->SetFromString(literal.c_str());
            EXPECT_EQ(c.e->GetValue(), value);
        }
    }
    int count = 0;
    // The table is walked up to its entry with a null name, which marks the end; every entry
    // before it is counted.
    for (const tEnumValue* v = EWindowType::sEnumValues; v->name; ++v)
        ++count;
    EXPECT_EQ(count, 17);
}

TEST(Enum, IllegalLiteralsAndValues)
{
    // An unknown literal throws and keeps the value; an unknown value has no literal.
    EScale s;
    s.SetFromString("Log");
    EXPECT_EQ(s.GetValue(), 1);
    // The bad literals differ from a real one only by case, a trailing space, being empty or an
    // extra suffix, so the lookup must match the whole string exactly.
    for (const char* bad : {"log", "Log ", "", "Linear2"}) {
        try {
            s.SetFromString(bad);
            ADD_FAILURE() << bad;
        } catch (const IllegalValue& e) {
            EXPECT_EQ(e.msg, "Illegal literal for an Enum.");
        }
        EXPECT_EQ(s.GetValue(), 1);
    }
    EWindowType w;
    // A value outside the table is stored as given rather than rejected; only its literal falls
    // back to "IllegalValue".
    w.SetValue(99);
    EXPECT_EQ(w.GetValue(), 99);
    EXPECT_STREQ(w.GetString(), "IllegalValue");
}

TEST(Enum, CopyKeepsClassAndValue)
{
    // Heap copies are new objects of the same class holding the same value.
    EWindowNormalize n;
    n.SetValue(3);
    for (Component* c : {n.ShallowCopy(), n.DeepCopy()}) {
        auto* copy = dynamic_cast<EWindowNormalize*>(c);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetValue(), 3);
        // The copy points at the same static literal table as the class, not at a table of its
        // own.
        EXPECT_EQ(copy->GetEnumTable(), EWindowNormalize::sEnumValues);
        delete c;
    }
    EXPECT_EQ(n.GetClassName(), nullptr);
    // NewDefault ignores the value 3 held by n and yields the class default, 1, the same default
    // the first test expects.
    std::unique_ptr<Enum> fresh(n.NewDefault());
    EXPECT_EQ(fresh->GetValue(), 1);
}

TEST(SpecTypeFlags, DefaultsNamesAndBounds)
{
    // A new set holds MagPhase only; names map to bits; bits past 3 throw.
    SpecTypeFlags f;
    EXPECT_EQ(f.GetNFlags(), 4u);
    EXPECT_FALSE(f.IsSet(0));
    EXPECT_FALSE(f.IsSet(1));
    EXPECT_TRUE(f.IsSet(2));
    EXPECT_FALSE(f.IsSet(3));
    EXPECT_TRUE(f.bMagPhase);
    EXPECT_FALSE(f.bComplex);

    const char* names[] = {"Complex", "Polar", "MagPhase", "MagPhaseBPF"};
    for (unsigned bit = 0; bit < 4; ++bit) {
        // The bit numbers follow the order of the names array: Complex 0, Polar 1, MagPhase 2,
        // MagPhaseBPF 3.
        EXPECT_EQ(f.GetFlagByName(names[bit]), bit);
        EXPECT_STREQ(f.GetFlagName(bit), names[bit]);
    }
    for (const char* bad : {"polar", "", "Magphase"}) {
        try {
            f.GetFlagByName(bad);
            ADD_FAILURE() << bad;
        } catch (const IllegalValue& e) {
            EXPECT_EQ(e.msg, "Name not defined for an active flag");
        }
    }
    EXPECT_THROW(f.GetFlagName(4), IllegalValue);
    try {
        // SetFlag and IsSet pass the standard bitset's std::out_of_range through, while the name
        // lookups throw IllegalValue.
        f.SetFlag(4, true);
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid bitset<N> position");
    }
    EXPECT_THROW(f.IsSet(7), std::out_of_range);
}

TEST(SpecTypeFlags, NamedMembersFollowCopies)
{
    // The named members stay bound to their own object's bits through copies.
    SpecTypeFlags a;
    a.bComplex = true;
    a.bMagPhase = false;
    SpecTypeFlags b(a);
    b.bPolar = true;
    EXPECT_TRUE(b.IsSet(0));
    EXPECT_TRUE(b.IsSet(1));
    EXPECT_FALSE(a.IsSet(1));
    SpecTypeFlags c;
    // After copy assignment c holds b's bits, but writing c.bComplex changes only c.
    c = b;
    c.bComplex = false;
    EXPECT_TRUE(b.bComplex);
    EXPECT_FALSE(c.bComplex);
    std::unique_ptr<Component> heap(a.DeepCopy());
    auto* copy = dynamic_cast<SpecTypeFlags*>(heap.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->bComplex);
    EXPECT_FALSE(copy->bMagPhase);
    copy->bMagPhaseBPF = true;
    EXPECT_FALSE(a.bMagPhaseBPF);
    // DefaultSpecTypeFlags gives the same bits as a newly built set: MagPhase on, Complex off.
    EXPECT_TRUE(DefaultSpecTypeFlags().bMagPhase);
    EXPECT_FALSE(DefaultSpecTypeFlags().bComplex);
}

} // namespace
