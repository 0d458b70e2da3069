// What our host can tell of the data folder TESSARAN reads, so that a render that falls silent
// because the plug-in found no data says so instead of ending without a word.
//
// The folder is computed as the plug-in computes it, from the same environment (the plug-in runs
// in the host's process): $XDG_DATA_HOME, by default ~/.local/share, followed by
// "Ombrel Software Synthesizer/TESSARAN/". User-interface thread; reads the file system.
#pragma once

#include <ostream>
#include <string>

struct AEffect;

class CDataFolderCheck
{
public:
    static constexpr const char* kFactoryBankName = "FactoryBank.fxb";
    // The plug-in's effect record carries this unique id ('OTSR').
    static bool IsOurPlugin(const AEffect& effect);

    // Looks at the data folder the environment names now.
    static CDataFolderCheck Inspect();

    const std::string& Folder() const { return mFolder; }
    bool HasFactoryBank() const { return mFactoryBank; }
    // At least one analysed spectrum (a .ord file) in the Data folder or below it.
    bool HasSpectra() const { return mSpectra; }

    // One warning a line on `err` for what is missing, with a hint on where the data goes;
    // nothing when the folder holds both.
    void Report(std::ostream& err) const;

private:
    std::string mFolder;
    bool mFactoryBank = false;
    bool mSpectra = false;
};
