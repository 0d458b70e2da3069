// The analysis-file browser: listing the analysis-data folder, opening and closing sub-folders,
// loading a chosen file.
#include "plugin/AnalysisBrowser.h"

#include <optional>
#include <vector>

#include "common/sys/GlobalData.h"
#include "platform/Directory.h"
#include "platform/Paths.h"
#include "plugin/VSTSynth.h"

namespace ofile {

// Skips silently when the folder name is empty or cannot be listed, so a failed listing leaves the
// tree as it was; entries keep the listing's order.
void CAnalysisBrowser::ScanFolder(const std::string& folder, const Tree::pre_order_iterator& target)
{
    std::vector<platform::DirectoryEntry> listing;
    if (folder.empty() || !platform::ListFolder(folder, listing))
        return;
    // A target on the tree's head (Scan passes End()) means the entries become top-level siblings;
    // any other target gets them as its own children.
    const bool topLevel = target.node == mItems.Head();
    for (platform::DirectoryEntry& entry : listing) {
        // Hidden entries (and "." and "..") are not shown.
        if (entry.name.empty() || entry.name[0] == '.')
            continue;
        CAnalysisItem item(std::move(entry.name), entry.isFolder);
        if (topLevel)
            mItems.InsertBefore(mItems.End(), std::move(item));
        else
            mItems.AddChild(target, std::move(item));
    }
}

void CAnalysisBrowser::Scan()
{
    mItems.Clear();
    // Reset before the new listing so that the walk never points at a node just freed by Clear.
    mCurrent = mItems.End();
    ScanFolder(GlobalData().GetDataPath(), mItems.End());
}

void CAnalysisBrowser::First()
{
    mCurrent = mItems.Begin();
}

void CAnalysisBrowser::Next()
{
    // Past the end the walk stays there (stepping on from head would start over).
    if (CurrentIsItem())
        mCurrent.Next();
}

bool CAnalysisBrowser::AtEnd()
{
    return !CurrentIsItem();
}

bool CAnalysisBrowser::RelativePath(std::string& out) const
{
    out.clear();
    if (!CurrentIsItem())
        return false;
    // Collects the item and each parent up to the one with no parent, then joins the names from
    // the top down.
    std::vector<const tree_node_base_*> chain;
    for (const tree_node_base_* n = mCurrent.node; n != nullptr; n = n->parent)
        chain.push_back(n);
    std::string path;
    // Example: file "b.ana" inside top-level folder "X" gives "X\b.ana".
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const std::string& name = static_cast<const tree_node_<CAnalysisItem>*>(*it)->data.name;
        // A backslash inside a name would read as an extra folder step, so the whole path is
        // refused.
        if (name.find('\\') != std::string::npos)
            return false;
        if (!path.empty())
            path.push_back('\\');
        path += name;
        // Checked after each step, so an over-long ancestor fails before the item's own name is
        // added; 128 characters already fail.
        if (path.size() > kMaxRelativePath)
            return false;
    }
    out = std::move(path);
    return true;
}

bool CAnalysisBrowser::SelectItem()
{
    WalkTo(mSelected);
    // Set before the checks, so a click on a folder or past the end still marks the list as
    // changed.
    changed = 1;
    if (!CurrentIsItem() || mCurrent->folder != 0)
        return false;
    std::string relative;
    if (!RelativePath(relative))
        return false;
    if (mSynth != nullptr)
        mSynth->loadAnalysisFile(relative.c_str());
    return true;
}

void CAnalysisBrowser::Collapse()
{
    if (CurrentIsItem())
        mItems.DeleteChildren(mCurrent);
}

int CAnalysisBrowser::Expand()
{
    if (!CurrentIsItem() || mCurrent->folder == 0)
        return 0;
    std::string relative;
    if (!RelativePath(relative))
        return 0;
    // When no path inside the data folder is formed, nothing is listed and the old children stay.
    const std::optional<std::string> folder =
        platform::PathInFolder(GlobalData().GetDataPath(), relative);
    if (!folder)
        return 0;
    // Opening an open folder lists it afresh instead of adding its entries a second time.
    mItems.DeleteChildren(mCurrent);
    ScanFolder(*folder, mCurrent);
    return 0;
}

int CAnalysisBrowser::Depth()
{
    return CurrentIsItem() ? mItems.Depth(mCurrent) : 0;
}

bool CAnalysisBrowser::IsFile()
{
    return CurrentIsItem() && mCurrent->folder == 0;
}

int CAnalysisBrowser::ItemCount()
{
    return mItems.Size();
}

int CAnalysisBrowser::ChildCount()
{
    return CurrentIsItem() ? mItems.ChildCount(mCurrent) : 0;
}

const char* CAnalysisBrowser::GetName(int column)
{
    if (column != 0 || !CurrentIsItem())
        return "";
    return mCurrent->name.c_str();
}

} // namespace ofile
