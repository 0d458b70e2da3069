// The host's look at the plug-in's data folder.
#include "host/DataFolderCheck.h"

#include <vector>

#include "platform/Directory.h"
#include "platform/Paths.h"
#include "platform/vst/VstInterface.h"

namespace {

// True when the folder or one below it holds a .ord file.
bool HoldsSpectrum(const std::string& folder, int depth)
{
    std::vector<platform::DirectoryEntry> entries;
    if (!platform::ListFolder(folder, entries, "*.ord"))
        return false;
    for (const platform::DirectoryEntry& entry : entries)
        if (!entry.isFolder)
            return true;
    // Our spectra sit one or two folders down; a loop of links ends at the depth limit.
    if (depth >= 8 || !platform::ListFolder(folder, entries))
        return false;
    for (const platform::DirectoryEntry& entry : entries)
        if (entry.isFolder && HoldsSpectrum(folder + entry.name + "/", depth + 1))
            return true;
    return false;
}

} // namespace

bool CDataFolderCheck::IsOurPlugin(const AEffect& effect)
{
    return effect.uniqueID == VstFourCC('O', 'T', 'S', 'R');
}

CDataFolderCheck CDataFolderCheck::Inspect()
{
    CDataFolderCheck check;
    check.mFolder = platform::DataFolderFromEnvironment();
    if (check.mFolder.empty())
        return check;
    check.mFactoryBank = platform::IsRegularFile(check.mFolder + kFactoryBankName);
    check.mSpectra = HoldsSpectrum(check.mFolder + "Data/", 0);
    return check;
}

void CDataFolderCheck::Report(std::ostream& err) const
{
    if (mFactoryBank && mSpectra)
        return;
    const std::string read = mFolder.empty()
                                 ? "found no data folder (neither XDG_DATA_HOME nor HOME is set)"
                                 : "read its data folder '" + mFolder + "'";
    if (!mFactoryBank)
        err << "vsthost: warning: the plug-in " << read << ", which holds no factory bank ("
            << kFactoryBankName << "): every program is \"Init sound\"\n";
    if (!mSpectra)
        err << "vsthost: warning: the plug-in " << read
            << ", which holds no analysed spectra (no .ord file under Data/): the programs that "
               "play one are silent\n";
    err << "vsthost: scripts/install fills the default data folder ($XDG_DATA_HOME, by default "
           "~/.local/share, then '"
        << platform::kMakerFolderName << "/" << platform::kProductFolderName
        << "/'); to use the one scripts/demo fills, start the command with "
           "XDG_DATA_HOME=$PWD/demo-data XDG_CONFIG_HOME=$PWD/demo-data/config\n";
}
