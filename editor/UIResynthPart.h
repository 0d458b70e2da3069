// The base of the resynthesis view's parts (its analysis run, its painters and its pole-zero
// filter editor): each is built by the view with a reference to it, reads and writes through it
// for as long as it lives, and is never copied (a copied view copies a part's settings, never the
// view it belongs to).
//
// User-interface thread only.
#pragma once

class CUIResynth;

class CUIResynthPart
{
public:
    explicit CUIResynthPart(CUIResynth& view) : mView(view) { }
    CUIResynthPart(const CUIResynthPart&) = delete;
    CUIResynthPart& operator=(const CUIResynthPart&) = delete;

protected:
    // Only a part is destroyed, never a bare CUIResynthPart.
    ~CUIResynthPart() = default;

    CUIResynth& mView;
};
