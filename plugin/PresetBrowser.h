// The preset browser: the list of the preset pool under the chosen categories.
// Minimal stand-in until the preset pool and its browser land: the list is empty, so a random
// pick gives nothing.
#pragma once

#include <cstdint>

class CPresetBrowser
{
public:
    CPresetBrowser() = default;
    virtual ~CPresetBrowser() = default;

    // The 1220-byte program chunk of a random entry of the filtered list; null when the list is
    // empty. The chunk stays valid until the list changes.
    const uint8_t* PickRandom() { return nullptr; }
};
