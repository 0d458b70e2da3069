// The analysis-file browser: the analysis-data folder ("Data" below the data folder) as a tree
// for the editor's browser control. Sub-folders open and close on a click; selecting a file hands
// its path relative to the analysis-data folder to the plug-in object, which loads it into part
// 0's data set.
//
// Entries appear in the order the folder listing gives them, folders and files mixed, with no
// filter by extension; names beginning with "." are not listed. The tree starts empty and is
// filled by Scan (each time an editor list control attaches); opened folders stay open until they
// are closed or the list is scanned again.
//
// A relative path is the ancestors' names from the top level down, each followed by a
// backslash, then the item's own name: the stored-name form the spectrum reader takes. It holds
// at most kMaxRelativePath characters; an item whose path is longer, or whose name holds a
// backslash (it could not be told apart from a folder step), is neither loaded nor opened.
//
// User-interface thread only; scanning and opening folders allocate.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/TreeBrowser.h"

class CVSTSynth;

namespace ofile {

// One row: the entry's name as listed (extension included) and whether it is a folder.
class CAnalysisItem
{
public:
    CAnalysisItem() = default;
    CAnalysisItem(std::string text, bool isFolder) : name(std::move(text)), folder(isFolder ? 1 : 0)
    { }

    std::string name;
    uint8_t folder = 0;
};

class CAnalysisBrowser : public CTreeBrowser<CAnalysisItem>
{
public:
    static constexpr size_t kMaxRelativePath = 127;

    CAnalysisBrowser() : CTreeBrowser(0) { }
    ~CAnalysisBrowser() override = default;

    // The plug-in object that loads a chosen file (null: selecting loads nothing).
    void SetSynth(CVSTSynth* synth) { mSynth = synth; }

    // ---- CBrowser ----
    // Empties the tree and lists the analysis-data folder into the top level.
    void Scan() override;
    void First() override;
    void Next() override;
    // Walks to the selected row in pre-order; a file there is loaded through the plug-in object
    // (true). A folder, a row past the end or a path that cannot be formed loads nothing (false).
    // Either way changed is set and the current item stays on the row.
    bool SelectItem() override;
    bool AtEnd() override;
    // Removes the current item's children.
    void Collapse() override;
    // Lists a folder item's entries as its children (replacing any it had); a file: nothing.
    // Always 0.
    int Expand() override;
    int Depth() override;
    bool IsFile() override;
    int ItemCount() override;
    int ChildCount() override;
    // Column 0 the item's name; others "".
    const char* GetName(int column) override;

    // The current item's relative path; false (out empty) past the end, when the path is longer
    // than kMaxRelativePath or a name holds a backslash.
    bool RelativePath(std::string& out) const;

private:
    // Lists the folder as new last children of target, or at the top level when target is End().
    void ScanFolder(const std::string& folder, const Tree::pre_order_iterator& target);

    CVSTSynth* mSynth = nullptr;
};

} // namespace ofile
