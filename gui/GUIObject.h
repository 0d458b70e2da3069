// The base of every control of the editor window.
// Minimal stand-in until the editor lands: a control is known by its four-character tag.
#pragma once

#include <cstring>

class GUIObject
{
public:
    // tag: the object's kind, four characters ("KNOB", "RSYN", ...).
    explicit GUIObject(const char tag[4])
    {
        std::memcpy(m_tag, tag, 4);
        m_tag[4] = 0;
    }
    virtual ~GUIObject() = default;

    GUIObject(const GUIObject&) = delete;
    GUIObject& operator=(const GUIObject&) = delete;

    const char* GetTag() const { return m_tag; }
    // True when the object's tag equals the four bytes.
    bool HasTag(const char tag[4]) const { return std::memcmp(m_tag, tag, 4) == 0; }

private:
    char m_tag[5];
};
