// The editor's own message box: what the plug-in says to the user while the editor is open (a
// file dialog that cannot be shown, a sound the analyser refused or stopped, a document that does
// not open) in a framed box over the middle of the window, until the next click or key.
//
// It is a message sink of the platform (platform/MessageSink.h): the editor host installs it on
// the calling thread for the length of each call into the editor, so a message said during a
// menu command, a file dialog's answer or an analysis slice shows in the editor that ran it. The box does not wait:
// Show answers OK at once and the box stays until it is closed; a later message replaces it.
// White text on black in a white frame, which every colour scheme shows at full contrast.
//
// User-interface thread only. Owned by the view manager, which draws it over everything else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gui/GUIHeadPart.h"
#include "gui/GUIRect.h"
#include "platform/MessageSink.h"

class GUIMessageBox : public GUIHeadPart, public platform::IMessageSink
{
public:
    // The box's width; the text is broken into lines that fit inside its margins.
    static constexpr int32_t kWidth = 632;
    static constexpr int32_t kMargin = 16;
    // The line under the text that says how the box goes away.
    static constexpr const char* kCloseHint = "Click or press a key to close this message.";

    using GUIHeadPart::GUIHeadPart;

    // Shows the text under its caption (in bold) and has the window redrawn at the next idle
    // tick; answers kMessageAnswerOk at once.
    int Show(std::string_view text, std::string_view caption, platform::MessageIcon icon) override;
    // Takes the box away and has the window redrawn at the next idle tick; false when no box was
    // shown.
    bool Close();
    bool IsShown() const { return mShown; }
    const std::string& GetText() const { return mText; }
    const std::string& GetCaption() const { return mCaption; }
    // The text's lines as the box shows them.
    const std::vector<std::string>& GetLines() const { return mLines; }
    // Where the box lies in the window; empty while none is shown or without a renderer.
    GUIRect GetRect() const;
    // Draws the shown box over whatever the window holds (inside the renderer's clip rectangle).
    void Draw();

private:
    void BreakLines();

    bool mShown = false;
    std::string mText;
    std::string mCaption;
    std::vector<std::string> mLines;
};
