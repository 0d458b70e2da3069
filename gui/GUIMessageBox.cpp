// The editor's own message box: the text broken into lines, the box's place and its drawing.
#include "gui/GUIMessageBox.h"

#include <algorithm>

#include "common/gfx/GLFont.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"

namespace {

constexpr int32_t kTextFont = 0;
constexpr int32_t kCaptionFont = 1; // bold
constexpr int32_t kSpacing = CGLFont::kDefaultSpacing;
// Rows: the margin above the caption, the gap under it, a text line's step, the gap above the
// closing hint and the margin under it.
constexpr int32_t kTopMargin = 12;
constexpr int32_t kCaptionGap = 8;
constexpr int32_t kLineStep = 14;
constexpr int32_t kHintGap = 6;
constexpr int32_t kBottomMargin = 12;
// More lines than any message of ours needs; a longer text ends in "..." on the last.
constexpr size_t kMostLines = 24;
constexpr uint32_t kBoxColour = 0x000000;
constexpr uint32_t kTextColour = 0xFFFFFF;
// A lighter grey than the text, still far above 4.5:1 on black and, inverted, on white.
constexpr uint32_t kHintColour = 0xC0C0C0;

} // namespace

int GUIMessageBox::Show(std::string_view text, std::string_view caption,
                        platform::MessageIcon /*icon*/)
{
    mShown = true;
    mText = std::string(text);
    mCaption = std::string(caption);
    BreakLines();
    mHead.RequestRedraw();
    return platform::kMessageAnswerOk;
}

bool GUIMessageBox::Close()
{
    if (!mShown)
        return false;
    mShown = false;
    mText.clear();
    mCaption.clear();
    mLines.clear();
    mHead.RequestRedraw();
    return true;
}

void GUIMessageBox::BreakLines()
{
    mLines.clear();
    CGLFont font;
    font.SelectFont(kTextFont);
    font.SetSpacing(kSpacing);
    const int32_t room = 4 * (kWidth - 2 * kMargin);
    std::string line;
    // A word goes on the line when it fits there, else starts the next; a word wider than a
    // whole line (a long path) is cut where the line ends.
    const auto addWord = [&](std::string word) {
        while (!word.empty()) {
            const std::string joined = line.empty() ? word : line + " " + word;
            if (font.GetTextWidth(joined.c_str()) <= room) {
                line = joined;
                return;
            }
            if (!line.empty()) {
                mLines.push_back(line);
                line.clear();
                continue;
            }
            size_t fits = 1;
            while (fits < word.size() &&
                   font.GetTextWidth(word.substr(0, fits + 1).c_str()) <= room)
                ++fits;
            mLines.push_back(word.substr(0, fits));
            word.erase(0, fits);
        }
    };
    std::string word;
    for (const char c : mText) {
        if (c == ' ' || c == '\n') {
            addWord(word);
            word.clear();
            if (c == '\n') {
                mLines.push_back(line);
                line.clear();
            }
        } else {
            word += c;
        }
    }
    addWord(word);
    if (!line.empty())
        mLines.push_back(line);
    if (mLines.size() > kMostLines) {
        mLines.resize(kMostLines);
        mLines.back() += " ...";
    }
}

GUIRect GUIMessageBox::GetRect() const
{
    const CUnifiedDC* renderer = mHead.GetRenderer();
    if (!mShown || renderer == nullptr)
        return GUIRect{};
    const int32_t captionRows =
        mCaption.empty() ? 0 : CGLFont::GetFontHeight(kCaptionFont) + kCaptionGap;
    const int32_t height = kTopMargin + captionRows +
                           static_cast<int32_t>(mLines.size()) * kLineStep + kHintGap +
                           CGLFont::GetFontHeight(kTextFont) + kBottomMargin;
    const int32_t width = std::min(kWidth, renderer->GetWidth());
    const int32_t left = (renderer->GetWidth() - width) / 2;
    const int32_t top = std::max((renderer->GetHeight() - height) / 2, 0);
    return GUIRect{left, top, left + width, top + height};
}

void GUIMessageBox::Draw()
{
    CUnifiedDC* renderer = mHead.GetRenderer();
    const GUIRect box = GetRect();
    if (renderer == nullptr || box.IsEmpty())
        return;
    CGLFont& font = renderer->GetFont();
    const int32_t previousFont = font.GetFont();
    renderer->SetColor(kBoxColour);
    renderer->FillRect(box, 1.0f);
    renderer->SetColor(kTextColour);
    renderer->FrameRect(box);
    const int32_t x = box.left + kMargin;
    int32_t y = box.top + kTopMargin;
    if (!mCaption.empty()) {
        font.SelectFont(kCaptionFont);
        renderer->DrawText(x, y, mCaption.c_str(), -1, CUnifiedDC::kTextTransparent, kSpacing);
        y += font.GetHeight() + kCaptionGap;
    }
    font.SelectFont(kTextFont);
    for (const std::string& line : mLines) {
        renderer->DrawText(x, y, line.c_str(), -1, CUnifiedDC::kTextTransparent, kSpacing);
        y += kLineStep;
    }
    y += kHintGap;
    renderer->SetColor(kHintColour);
    renderer->DrawText(x, y, kCloseHint, -1, CUnifiedDC::kTextTransparent, kSpacing);
    font.SelectFont(previousFont);
}
