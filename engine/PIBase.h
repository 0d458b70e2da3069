// The parameter interface: descriptors, conversion into engine units, value texts.
// Minimal stand-in until the parameter interface lands: it stores and converts nothing.
#pragma once

#include <cstdint>

#include "engine/UIMenuResource.h"

class CEngine;
class CVSTProgram;
class CResynator;

class CPIBase
{
public:
    CPIBase() = default;
    virtual ~CPIBase() = default;

    void SetEngine(CEngine* engine) { m_engine = engine; }
    void SetProgramBank(CVSTProgram* bank) { m_bank = bank; }
    // This instance's menu table; the plug-in's open call fills it (CUIMenuResource::BuildMenus).
    CUIMenuResource& GetMenuResource() { return m_menus; }
    const CUIMenuResource& GetMenuResource() const { return m_menus; }
    // Called when the host opens the plug-in, after the menus are built: menu-linked maxima.
    void PrepareTables() {}
    void SetSampleRate(int /*rate*/) {}

    float GetPartNormalized(const float* /*block*/, int /*part*/, int /*index*/) const { return 0.0f; }
    void SetPartParameter(float* /*block*/, float /*value*/, int /*part*/, int /*index*/, bool /*fromProgram*/) {}
    const char* GetParameterName(uint32_t /*type*/, int32_t /*index*/) const { return ""; }
    // The host form of a part parameter's value text (at most 63 characters).
    void GetParameterDisplay(const float* /*block*/, int /*part*/, int /*index*/, char* text) const { text[0] = 0; }
    void ReloadSample(int /*part*/) {}
    void SetMixParameter(int /*type*/, float /*value*/, int /*part*/) {}
    float GetMixNormalized(int /*type*/, int /*part*/) const { return 0.0f; }
    void ReapplyMixValues(int /*part*/) {}
    CResynator* GetResynator(int /*part*/) const { return nullptr; }

private:
    CEngine* m_engine = nullptr;
    CVSTProgram* m_bank = nullptr;
    CUIMenuResource m_menus;
};
