// Our own editor layout file "TESSARAN.gui": the controls of EditorLayout.h and the pictures
// drawn for them with the editor's own renderer (page backgrounds, buttons, fields, meter,
// wheels, dialog frames and the about box's product picture). Used by tool_make_layout, which
// installs it, and by tests that need the real layout where the build made no data.
// The output depends only on the sources: the same build writes the same bytes.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/gfx/GLBitmap.h"
#include "gui/GUIResource.h"
#include "gui/UnifiedDC.h"
#include "tools/EditorLayout.h"

namespace ownlayout {

using namespace editorlayout;

constexpr uint32_t Rgb(int r, int g, int b)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

// The palette: charcoal surfaces, one cool accent.
constexpr uint32_t kBaseTop = Rgb(27, 29, 33);
constexpr uint32_t kBaseBottom = Rgb(17, 18, 21);
constexpr uint32_t kBarTop = Rgb(44, 47, 54);
constexpr uint32_t kBarBottom = Rgb(31, 33, 38);
constexpr uint32_t kPanelTop = Rgb(39, 42, 48);
constexpr uint32_t kPanelBottom = Rgb(32, 35, 40);
constexpr uint32_t kPanelEdge = Rgb(60, 65, 74);
constexpr uint32_t kPanelHighlight = Rgb(70, 76, 86);
constexpr uint32_t kRule = Rgb(50, 54, 62);
constexpr uint32_t kAccent = Rgb(104, 178, 236);
constexpr uint32_t kAccentDark = Rgb(44, 104, 160);
constexpr uint32_t kLabel = Rgb(150, 157, 168);
constexpr uint32_t kText = Rgb(214, 218, 224);
constexpr uint32_t kFieldFill = Rgb(19, 21, 24);
constexpr uint32_t kFieldEdge = Rgb(70, 76, 86);
constexpr uint32_t kLightFill = Rgb(214, 219, 226);

// A picture being drawn: an offscreen renderer of its size.
class Picture
{
public:
    Picture(int32_t w, int32_t h) { mDc.CreateOffscreen(w, h, 24); }
    CUnifiedDC& dc() { return mDc; }
    const CGLBitmap& bitmap() const { return *mDc.GetSurface(); }
    int32_t w() const { return mDc.GetWidth(); }
    int32_t h() const { return mDc.GetHeight(); }

    void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
    {
        mDc.SetColor(colour);
        mDc.FillRect({x, y, x + w, y + h}, 1.0f);
    }
    // A vertical gradient from top to bottom colour.
    void Gradient(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t top, uint32_t bottom)
    {
        for (int32_t row = 0; row < h; ++row) {
            const float t = h > 1 ? float(row) / float(h - 1) : 0.0f;
            auto mix = [t](uint32_t a, uint32_t b, int shift) {
                const float ca = float((a >> shift) & 0xFF), cb = float((b >> shift) & 0xFF);
                return uint32_t(std::lround(ca + (cb - ca) * t)) << shift;
            };
            Fill(x, y + row, w, 1,
                 mix(top, bottom, 0) | mix(top, bottom, 8) | mix(top, bottom, 16));
        }
    }
    void Frame(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
    {
        mDc.SetColor(colour);
        mDc.FrameRect({x, y, x + w, y + h});
    }
    // Text in a font; flags of CUnifiedDC::DrawText (transparent is added).
    void Text(int32_t x, int32_t y, const char* text, int32_t font, uint32_t colour,
              int32_t flags = 0)
    {
        if (!text || !*text)
            return;
        mDc.GetFont().SelectFont(font);
        mDc.SetColor(colour);
        mDc.DrawText(x, y, text, -1, flags | CUnifiedDC::kTextTransparent, 2);
    }
    int32_t FontHeight(int32_t font) { return CGLFont::GetFontHeight(font); }
    void Line(float x0, float y0, float x1, float y1, uint32_t colour)
    {
        mDc.SetColor(colour);
        mDc.MoveTo(x0, y0);
        mDc.LineTo(x1, y1);
    }

private:
    CUnifiedDC mDc;
};

// A panel: soft gradient body, edge, a highlight on its top edge and the titled strip.
inline void DrawPanel(Picture& p, const Panel& panel, int32_t dx, int32_t dy)
{
    const int32_t x = panel.x - dx, y = panel.y - dy;
    p.Gradient(x, y, panel.width, panel.height, kPanelTop, kPanelBottom);
    p.Frame(x, y, panel.width, panel.height, kPanelEdge);
    p.Fill(x + 1, y + 1, panel.width - 2, 1, kPanelHighlight);
    if (panel.title) {
        p.Fill(x + 8, y + 8, 3, 9, kAccent);
        p.Text(x + 16, y + 7, panel.title, 1, kAccent);
        p.Fill(x + 8, y + 22, panel.width - 16, 1, kRule);
    }
}

// The signal chain as boxes joined by arrows, inside the panel that shows it.
inline void DrawSignalFlow(Picture& p, const Panel& panel)
{
    // As the engine renders a part: equaliser, the three insert effects, volume and pan, then
    // the shared reverb fed by the mix's send.
    static const char* const kStages[] = {"VOICES", "FILTER", "EQUALISER", "DRIVE",
                                          "DELAY",  "MOD FX", "MIX",       "REVERB"};
    constexpr int32_t kCount = 8;
    const int32_t boxW = 68, boxH = 40, gap = (panel.width - 32 - kCount * boxW) / (kCount - 1);
    const int32_t y = panel.y + 120;
    for (int32_t i = 0; i < kCount; ++i) {
        const int32_t x = panel.x + 16 + i * (boxW + gap);
        const bool effect = (i >= 3 && i <= 5) || i == 7;
        p.Gradient(x, y, boxW, boxH, effect ? Rgb(52, 70, 92) : Rgb(56, 61, 70),
                   effect ? Rgb(40, 54, 72) : Rgb(44, 48, 55));
        p.Frame(x, y, boxW, boxH, effect ? kAccentDark : kPanelEdge);
        p.Text(x + boxW / 2, y + 15, kStages[i], 0, kText, CUnifiedDC::kTextCentre);
        if (i + 1 < kCount) {
            const float ax = float(x + boxW + 2), bx = float(x + boxW + gap - 3);
            const float ay = float(y + boxH / 2);
            p.Line(ax, ay, bx, ay, kAccent);
            p.Line(bx - 4.0f, ay - 3.0f, bx, ay, kAccent);
            p.Line(bx - 4.0f, ay + 3.0f, bx, ay, kAccent);
        }
    }
    p.Text(panel.x + 16, y + boxH + 40,
           "A part's sound passes these sections in this order; the reverb takes the mix's send.",
           0, kLabel);
}

// Captions over fields, under wheels, beside the properties dialog's fields.
inline void DrawCaptions(Picture& p, const Layout& layout, uint32_t pageBit, int32_t dialogId,
                         int32_t dx, int32_t dy)
{
    for (const Control& c : layout.controls) {
        if (c.dialogId != dialogId || !(c.pageMask & pageBit) || !c.caption)
            continue;
        if (c.style == EStyle::kField)
            p.Text(c.x - dx, c.y - dy - 12, c.caption, 0, kLabel);
        else if (c.style == EStyle::kWheel)
            p.Text(c.x - dx + c.width / 2, c.y - dy + c.height + 3, c.caption, 0, kLabel,
                   CUnifiedDC::kTextCentre);
    }
    for (const Label& l : layout.labels)
        if (l.dialogId == dialogId && (l.pageMask & pageBit))
            p.Text(l.x - dx, l.y - dy, l.text, 1, kText);
}

// Page k's background: base, top bar with the product mark, the panels of the page.
inline std::unique_ptr<Picture> DrawPageBackground(const Layout& layout, int32_t page)
{
    auto p = std::make_unique<Picture>(kWindowWidth, kWindowHeight);
    p->Gradient(0, 0, kWindowWidth, kWindowHeight, kBaseTop, kBaseBottom);
    p->Gradient(0, 0, kWindowWidth, 44, kBarTop, kBarBottom);
    p->Fill(0, 44, kWindowWidth, 1, Rgb(12, 13, 15));
    // The product mark (a press on it opens the about box): a small spectrum in a tile.
    p->Gradient(8, 6, 32, 30, kAccent, kAccentDark);
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t bar = 22 - 3 * i;
        p->Fill(12 + 4 * i, 6 + 26 - bar, 2, bar, Rgb(240, 246, 252));
    }
    p->Text(48, 9, "TESSARAN", 1, kText);
    p->Text(48, 24, "resynthesis", 0, kLabel);
    const uint32_t bit = 1u << page;
    for (const Panel& panel : layout.panels)
        if (panel.dialogId == 0 && (panel.pageMask & bit)) {
            DrawPanel(*p, panel, 0, 0);
            if (panel.title && std::strcmp(panel.title, "SIGNAL FLOW") == 0)
                DrawSignalFlow(*p, panel);
        }
    DrawCaptions(*p, layout, bit, 0, 0, 0);
    return p;
}

// A dialog's frame picture: body, edge, title strip and close box, its panels' captions.
inline std::unique_ptr<Picture> DrawDialogPicture(const Layout& layout, const Dialog& d)
{
    auto p = std::make_unique<Picture>(d.width, d.height);
    p->Gradient(0, 0, d.width, d.height, Rgb(46, 50, 57), Rgb(34, 37, 42));
    // The properties dialog keeps its fields' arrangement from the top edge: its title sits
    // at the bottom right instead of in a strip.
    const bool strip = d.id != kDialogProperties;
    if (strip) {
        p->Gradient(0, 0, d.width, 22, Rgb(58, 63, 72), Rgb(48, 52, 60));
        p->Fill(1, 22, d.width - 2, 1, kAccentDark);
        p->Text(10, 6, d.title, 1, kText);
    } else {
        p->Text(d.width - 10, d.height - 20, d.title, 1, kLabel, CUnifiedDC::kTextRight);
    }
    p->Frame(0, 0, d.width, d.height, Rgb(96, 104, 116));
    // Close box: x + w - 18 .. x + w - 2, y + 2 .. y + 18.
    const int32_t cx = d.width - 18, cy = 2;
    p->Fill(cx, cy, 16, 16, Rgb(70, 76, 86));
    p->Frame(cx, cy, 16, 16, Rgb(110, 118, 130));
    p->Line(float(cx + 4), float(cy + 4), float(cx + 12), float(cy + 12), kText);
    p->Line(float(cx + 12), float(cy + 4), float(cx + 4), float(cy + 12), kText);
    if (d.note)
        p->Text(12, 36, d.note, 0, kLabel);
    DrawCaptions(*p, layout, kAllPages, d.id, d.x, d.y);
    if (d.id == kDialogProperties) {
        // Short names beside the properties fields.
        for (const Control& c : layout.controls) {
            if (c.dialogId != kDialogProperties || c.group != 4 || c.index != 1 ||
                c.subIndex >= 100)
                continue;
            static const std::map<int32_t, const char*> names = {
                {1, "X"},    {2, "Y"},    {3, "W"},   {4, "H"},   {5, "Par"},
                {7, "Grp"},  {8, "Idx"},  {9, "Sub"}, {10, "Pg"}, {11, "Lyr"},
                {12, "Dlg"}, {20, "Fnt"}, {21, "R"},  {22, "G"},  {23, "B"}};
            const auto it = names.find(c.subIndex);
            if (it != names.end())
                p->Text(c.x - d.x + c.width + 2, c.y - d.y, it->second, 0, kLabel);
        }
    }
    return p;
}

// The about box's product picture.
inline std::unique_ptr<Picture> DrawProductPicture(int32_t w, int32_t h)
{
    auto p = std::make_unique<Picture>(w, h);
    p->Gradient(0, 0, w, h, Rgb(30, 40, 56), Rgb(12, 14, 18));
    p->Frame(0, 0, w, h, Rgb(90, 120, 160));
    // A harmonic spectrum: partials falling off, as the synthesizer resynthesises them.
    const int32_t base = 170;
    for (int32_t k = 1; k <= 40; ++k) {
        const float level =
            1.0f / std::sqrt(float(k)) * (0.75f + 0.25f * std::cos(float(k) * 0.9f));
        const int32_t bar = int32_t(std::lround(110.0f * level));
        const int32_t x = 24 + 9 * (k - 1);
        p->Gradient(x, base - bar, 4, bar, kAccent, kAccentDark);
    }
    p->Fill(20, base + 1, w - 40, 1, Rgb(90, 120, 160));
    p->Text(w / 2, 186, "TESSARAN", 3, Rgb(236, 242, 250), CUnifiedDC::kTextCentre);
    p->Text(w / 2, 208, "Polyphonic resynthesis synthesizer", 0, kLabel, CUnifiedDC::kTextCentre);
    return p;
}

// Two-state pictures of a button: quiet and lit, each with the caption. A button without a
// caption shows the name the editor writes over its picture in black, so both its pictures are
// light: grey while off, the accent while on.
inline std::unique_ptr<Picture> DrawButton(int32_t w, int32_t h, const char* caption, bool on,
                                           bool tab)
{
    auto p = std::make_unique<Picture>(w, h);
    if (!caption) {
        p->Gradient(0, 0, w, h, on ? Rgb(150, 208, 250) : Rgb(206, 211, 218),
                    on ? Rgb(112, 180, 236) : Rgb(172, 178, 188));
        p->Frame(0, 0, w, h, on ? Rgb(220, 240, 255) : Rgb(120, 128, 140));
        return p;
    }
    if (tab) {
        p->Gradient(0, 0, w, h, on ? Rgb(52, 57, 66) : kBarTop, on ? Rgb(42, 46, 53) : kBarBottom);
        p->Frame(0, 0, w, h, on ? Rgb(84, 92, 104) : Rgb(52, 56, 64));
        if (on)
            p->Fill(1, h - 3, w - 2, 2, kAccent);
    } else {
        // Lit, the white caption needs a darker accent than the panel titles' to stand out.
        p->Gradient(0, 0, w, h, on ? Rgb(50, 116, 178) : Rgb(62, 67, 76),
                    on ? Rgb(34, 84, 134) : Rgb(46, 50, 57));
        p->Frame(0, 0, w, h, on ? Rgb(140, 200, 246) : Rgb(82, 89, 100));
    }
    const int32_t font = h >= 22 ? 1 : 0;
    const int32_t ty = (h - p->FontHeight(font)) / 2;
    p->Text(w / 2, ty, caption, font, on ? Rgb(250, 252, 255) : (tab ? kLabel : kText),
            CUnifiedDC::kTextCentre);
    return p;
}

// A value field: inset, dark or light, edged in the accent while active.
inline std::unique_ptr<Picture> DrawField(int32_t w, int32_t h, bool active, bool light)
{
    auto p = std::make_unique<Picture>(w, h);
    p->Fill(0, 0, w, h, light ? kLightFill : kFieldFill);
    p->Fill(1, 1, w - 2, 1, light ? Rgb(190, 196, 204) : Rgb(10, 11, 13));
    p->Frame(0, 0, w, h, active ? kAccent : (light ? Rgb(150, 158, 170) : kFieldEdge));
    return p;
}

// The level meter, unlit or lit: segments from green over amber to red at the top.
inline std::unique_ptr<Picture> DrawMeter(int32_t w, int32_t h, bool lit)
{
    auto p = std::make_unique<Picture>(w, h);
    p->Fill(0, 0, w, h, Rgb(10, 11, 13));
    for (int32_t y = 1; y + 2 < h; y += 3) {
        const float t = float(y) / float(h); // 0 at the top
        uint32_t colour = Rgb(70, 200, 110);
        if (t < 0.15f)
            colour = Rgb(236, 80, 70);
        else if (t < 0.35f)
            colour = Rgb(236, 190, 70);
        if (!lit)
            colour = Rgb(((colour & 0xFF) / 6) + 16, (((colour >> 8) & 0xFF) / 6) + 16,
                         (((colour >> 16) & 0xFF) / 6) + 16);
        p->Fill(1, y, w - 2, 2, colour);
    }
    return p;
}

// A wheel strip: 64 frames of 12 x 50, the grip moving from bottom (frame 0) to top.
inline std::unique_ptr<Picture> DrawWheelStrip()
{
    constexpr int32_t kFrames = 64, kW = 12, kH = 50;
    auto p = std::make_unique<Picture>(kFrames * kW, kH);
    for (int32_t f = 0; f < kFrames; ++f) {
        const int32_t x = f * kW;
        p->Fill(x, 0, kW, kH, Rgb(12, 13, 15));
        p->Gradient(x + 1, 1, kW - 2, kH - 2, Rgb(70, 75, 84), Rgb(40, 43, 49));
        // Ridges that roll with the wheel.
        for (int32_t r = (f % 4); r < kH - 2; r += 4)
            p->Fill(x + 2, 1 + r, kW - 4, 1, Rgb(30, 32, 37));
        const int32_t grip = 1 + (kH - 8) * (kFrames - 1 - f) / (kFrames - 1);
        p->Fill(x + 1, grip, kW - 2, 5, kAccent);
    }
    return p;
}

// The browser list's background and its scroll bar.
inline std::unique_ptr<Picture> DrawListBackground(int32_t w, int32_t h)
{
    auto p = std::make_unique<Picture>(w, h);
    p->Fill(0, 0, w, h, Rgb(20, 22, 25));
    for (int32_t y = 16; y < h; y += 32)
        p->Fill(1, y, w - 2, 16, Rgb(24, 26, 30));
    p->Frame(0, 0, w, h, kFieldEdge);
    return p;
}

inline std::unique_ptr<Picture> DrawScrollBar(int32_t w, int32_t h)
{
    auto p = std::make_unique<Picture>(w, h);
    p->Fill(0, 0, w, h, Rgb(28, 30, 34));
    p->Frame(0, 0, w, h, kFieldEdge);
    return p;
}

// The user bitmap slots the layout fills, in order, each picture drawn once.
class Slots
{
public:
    int32_t Add(const std::string& name, std::unique_ptr<Picture> picture)
    {
        const auto it = mByName.find(name);
        if (it != mByName.end())
            return it->second;
        const int32_t id = int32_t(mPictures.size()) + 1;
        mPictures.push_back({name, std::move(picture)});
        mByName[name] = id;
        return id;
    }
    bool Has(const std::string& name) const { return mByName.count(name) != 0; }
    int32_t Find(const std::string& name) const { return mByName.at(name); }
    void Write(GUIResource& out) const
    {
        for (size_t i = 0; i < mPictures.size(); ++i)
            out.WriteBitmap(int32_t(i) + 1, mPictures[i].first.c_str(),
                            mPictures[i].second->bitmap());
        out.WriteEnd();
    }
    size_t Count() const { return mPictures.size(); }

private:
    std::vector<std::pair<std::string, std::unique_ptr<Picture>>> mPictures;
    std::map<std::string, int32_t> mByName;
};

inline std::string Sized(const char* kind, int32_t w, int32_t h, const char* extra = "")
{
    char name[64];
    std::snprintf(name, sizeof name, "%s %dx%d%s%s", kind, w, h, *extra ? " " : "", extra);
    return name;
}

// Fields whose controls write their value in near-black (selections, the program name, the
// tempo, trigger fields and most readouts) get a light picture; the others are dark: edit
// fields, which take their light text colour from the layout, and the load readout, which
// writes in white.
inline bool WantsLightField(const Control& c)
{
    if (std::memcmp(c.tag, "EDIT", 4) == 0)
        return false;
    return !(std::memcmp(c.tag, "INFO", 4) == 0 && c.group == 3 && c.index == 36);
}

// What a written layout holds.
struct Summary
{
    size_t objects = 0;
    size_t pictures = 0;
};

// Writes the layout to path as a replacement of what was there (GUIResource::OpenForWriting).
// False, with the file and the reason in error, when it could not be written (an older file
// then stays as it was).
inline bool Write(const std::string& path, Summary& summary, std::string& error)
{
    const Layout layout = BuildLayout();
    Slots slots;

    int32_t pageImages[3];
    for (int32_t page = 0; page < 3; ++page) {
        char name[32];
        std::snprintf(name, sizeof name, "page %d", page);
        pageImages[page] = slots.Add(name, DrawPageBackground(layout, page));
    }

    std::vector<GUILayoutRecord> records;
    for (const Control& c : layout.controls) {
        GUILayoutRecord r;
        std::memcpy(r.tag, c.tag, 4);
        r.group = c.group;
        r.index = c.index;
        r.subIndex = c.subIndex;
        r.x = c.x;
        r.y = c.y;
        r.width = c.width;
        r.height = c.height;
        r.pageMask = c.pageMask;
        r.dialogId = c.dialogId;
        r.layer = 2;
        const bool isFrame = std::memcmp(c.tag, "DLOG", 4) == 0;
        if (std::memcmp(c.tag, "BKGD", 4) == 0) {
            r.layer = 0;
            for (int32_t page = 0; page < 3; ++page)
                r.imageIds[page] = pageImages[page];
        } else if (isFrame) {
            r.layer = 3;
            for (const Dialog& d : layout.dialogs)
                if (d.id == c.dialogId)
                    r.imageIds[0] =
                        slots.Add(std::string("dialog ") + d.title, DrawDialogPicture(layout, d));
        } else if (std::memcmp(c.tag, "ABOX", 4) == 0) {
            r.layer = 20;
            r.imageIds[0] = slots.Add("product", DrawProductPicture(c.width, c.height));
        } else if (c.dialogId != 0) {
            r.layer = 4; // over the dialog's frame
        }
        switch (c.style) {
        case EStyle::kButton:
        case EStyle::kTab: {
            const bool tab = c.style == EStyle::kTab;
            const char* kind = tab ? "tab" : c.caption ? "button" : "named button";
            const std::string caption = c.caption ? c.caption : "";
            r.imageIds[0] = slots.Add(Sized(kind, c.width, c.height, caption.c_str()),
                                      DrawButton(c.width, c.height, c.caption, false, tab));
            r.imageIds[1] = slots.Add(
                Sized(kind, c.width, c.height, (caption.empty() ? "on" : caption + " on").c_str()),
                DrawButton(c.width, c.height, c.caption, true, tab));
            break;
        }
        case EStyle::kField: {
            const bool light = WantsLightField(c);
            const char* kind = light ? "light field" : "field";
            r.imageIds[0] = slots.Add(Sized(kind, c.width, c.height),
                                      DrawField(c.width, c.height, false, light));
            r.imageIds[1] = slots.Add(Sized(kind, c.width, c.height, "on"),
                                      DrawField(c.width, c.height, true, light));
            if (std::memcmp(c.tag, "EDIT", 4) == 0) {
                r.extras[1] = 214; // light text on the dark field
                r.extras[2] = 218;
                r.extras[3] = 224;
            }
            break;
        }
        case EStyle::kMeter:
            r.imageIds[0] =
                slots.Add(Sized("meter", c.width, c.height), DrawMeter(c.width, c.height, false));
            r.imageIds[1] = slots.Add(Sized("meter", c.width, c.height, "lit"),
                                      DrawMeter(c.width, c.height, true));
            break;
        case EStyle::kWheel: r.imageIds[0] = slots.Add("wheel", DrawWheelStrip()); break;
        case EStyle::kBrowser:
            r.imageIds[0] =
                slots.Add(Sized("list", c.width, c.height), DrawListBackground(c.width, c.height));
            r.imageIds[2] = slots.Add(Sized("scroll", 12, c.height), DrawScrollBar(12, c.height));
            break;
        case EStyle::kNone: break;
        }
        records.push_back(r);
    }

    GUIResource out;
    if (!out.OpenForWriting(path)) {
        error = out.GetFailure();
        return false;
    }
    out.WriteHeader();
    slots.Write(out);
    for (const GUILayoutRecord& r : records)
        out.WriteRecord(r);
    if (!out.Commit()) {
        error = out.GetFailure();
        return false;
    }
    summary.objects = records.size();
    summary.pictures = slots.Count();
    return true;
}

} // namespace ownlayout
