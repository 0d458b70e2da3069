// The resynthesis view as the view manager reaches it to open the pole-zero filter editor; the
// editor's resynthesis view implements it, so the view manager needs nothing of the editor folder.
#pragma once

class CPoleZeroView
{
public:
    // Switches the view to the pole-zero filter editor (user-interface thread); nothing else.
    virtual void ShowPoleZeroEditor() = 0;

protected:
    ~CPoleZeroView() = default;
};
