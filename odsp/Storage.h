// The interface through which framework values write and read themselves as a tree of named
// items (elements, attributes, text content), and the adapters that carry each item.
//
// The framework only calls Store and Load with one of the adapters below; the program has no
// storage of its own. A storage makes an element whose storable is an XMLComponentAdapter the
// current element and calls the adapter's WriteTo (on Store) or ReadFrom (on Load) with
// itself; everything stored or loaded during that call belongs inside that element.
#pragma once

#include "odsp/Component.h"

#include <istream>
#include <sstream>
#include <string>

namespace ODSP {

class Storable
{
public:
    virtual ~Storable() = default;
};

class Storage
{
public:
    virtual ~Storage() = default;
    virtual void Store(const Storable& storable) = 0;
    // False when the storage has no such item (or no further value).
    virtual bool Load(Storable& storable) = 0;
};

class XMLable : public Storable
{
public:
    virtual const char* GetXMLName() const = 0;
    virtual bool ExtractContent(std::istream& in) = 0;
    // The value as text, ending with one NUL character.
    virtual std::string GetContent() const = 0;
    virtual bool IsXMLAttribute() const = 0;
    virtual bool IsXMLElement() const = 0;
    virtual bool IsXMLText() const = 0;
};

// Name (null for text content) and kind of an item.
class BasicXMLable : public XMLable
{
public:
    BasicXMLable(const char* name, bool element) : mName(name), mElement(element) { }
    const char* GetXMLName() const override { return mName; }
    bool IsXMLAttribute() const override { return mName && !mElement; }
    bool IsXMLElement() const override { return mName && mElement; }
    bool IsXMLText() const override { return !mName; }

private:
    const char* mName;
    bool mElement;
};

namespace detail {
// Whole remaining text of a stream, in blocks of at most 1023 characters.
inline void ExtractWholeText(std::istream& in, std::string& out)
{
    out.clear();
    char block[1023];
    while (in) {
        in.read(block, sizeof block);
        out.append(block, static_cast<std::size_t>(in.gcount()));
    }
}

template <class T> void WriteValue(std::ostream& os, const T& v)
{
    if constexpr (std::is_same_v<T, bool>)
        os << (v ? '1' : '0');
    else
        os << v;
}

template <class T> void ReadValue(std::istream& is, T& v)
{
    if constexpr (std::is_same_v<T, Filename> || std::is_same_v<T, Text>) {
        ExtractWholeText(is, v);
    } else if constexpr (std::is_same_v<T, bool>) {
        int digit = 0;
        if (is >> digit)
            v = digit != 0;
    } else {
        is >> v;
    }
}
} // namespace detail

// One value of type T (numbers, bool, strings, complex, polar and point values).
template <class T> class XMLAdapter : public BasicXMLable
{
public:
    XMLAdapter(T& value, const char* name = nullptr, bool element = false)
        : BasicXMLable(name, element), mValue(&value)
    { }
    // Answers true whatever was read: the stream's state tells.
    bool ExtractContent(std::istream& in) override
    {
        detail::ReadValue(in, *mValue);
        return true;
    }
    std::string GetContent() const override
    {
        std::ostringstream os;
        detail::WriteValue(os, *mValue);
        os << '\0';
        return os.str();
    }

private:
    T* mValue;
};

// count values of type T separated by one blank.
template <class T> class XMLArrayAdapter : public BasicXMLable
{
public:
    XMLArrayAdapter(T* first, unsigned count, const char* name = nullptr, bool element = false)
        : BasicXMLable(name, element), mFirst(first), mCount(count)
    { }
    // True only when the stream is still good afterwards.
    bool ExtractContent(std::istream& in) override
    {
        for (unsigned i = 0; i < mCount; ++i)
            detail::ReadValue(in, mFirst[i]);
        return in.good();
    }
    std::string GetContent() const override
    {
        std::ostringstream os;
        std::string reserve;
        reserve.reserve(15 * static_cast<std::size_t>(mCount));
        os.str(reserve);
        for (unsigned i = 0; i < mCount; ++i) {
            if (i > 0)
                os << ' ';
            detail::WriteValue(os, mFirst[i]);
        }
        os << '\0';
        return os.str();
    }

private:
    T* mFirst;
    unsigned mCount;
};

// A nested component: its WriteTo and ReadFrom produce the element's content.
class XMLComponentAdapter : public BasicXMLable, public Component
{
public:
    XMLComponentAdapter(Component& adapted, const char* name = nullptr, bool element = true)
        : BasicXMLable(name, element), mAdapted(&adapted)
    { }
    bool ExtractContent(std::istream&) override { return true; }
    std::string GetContent() const override { return std::string(); }
    void WriteTo(Storage& storage) const override { mAdapted->WriteTo(storage); }
    void ReadFrom(Storage& storage) override { mAdapted->ReadFrom(storage); }
    const char* GetClassName() const override { return "XMLComponentAdapter"; }

private:
    Component* mAdapted;
};

} // namespace ODSP
