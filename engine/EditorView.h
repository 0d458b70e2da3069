// What the parameter interface asks of the open editor: a full redraw, the part the editor shows,
// the switch of the resynthesis view to its pole-zero filter editor and the current page again.
// The editor's view manager implements it, so the parameter interface needs nothing of the
// editor's layers.
#pragma once

class CEditorView
{
public:
    // Flags the whole editor for redrawing at its next idle tick (any thread).
    virtual void RequestRedraw() = 0;
    // The part whose values the editor shows.
    virtual int GetCurrentPart() const = 0;
    // Switches the resynthesis view, where the layout has one, to the pole-zero filter editor
    // (user-interface thread); nothing else.
    virtual void ShowPoleZeroEditor() = 0;
    // Shows the current page again: a full redraw (user-interface thread).
    virtual void RefreshPage() = 0;

protected:
    ~CEditorView() = default;
};
