// The open and save dialogs for analysed spectra, banks, presets, bitmaps and wave files.
//
// Each dialog describes itself to the installed platform dialog provider (title, filters, start
// folder, default extension, the last choice of its kind) and turns the answer into its result.
// One process-wide busy flag keeps a second dialog from opening while one is shown: it then
// answers false at once and leaves its results untouched. A cancelled or failed dialog empties
// its results and answers false. User-interface thread only.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

class CDlgFile
{
public:
    static constexpr size_t kPathSize = 512;

    CDlgFile() = default;
    virtual ~CDlgFile() = default;

    // Title: the chosen file's name without its extension. Open only.
    bool OpenSpectrum(std::string& title);
    // The same, also giving the chosen file's full path (to name it relative to the Data folder).
    bool OpenSpectrum(std::string& title, std::string& chosenPath);
    // The full path; when loading, GetBankTitle() then gives the name without its extension.
    bool ChooseBank(bool save, std::string& path);
    bool ChoosePreset(bool save, std::string& path);
    // The name without its extension and the full path.
    bool OpenBitmap(std::string& title, std::string& path);
    // The full path; its folder becomes the settings' WavefilePath (the next wave or record
    // dialog starts there).
    bool OpenWave(std::string& path);
    bool ChooseRecordFile(std::string& path);

    const std::string& GetBankTitle() const { return mBankTitle; }

    // A file's title without its extension: the last four characters (".ext") removed; a title
    // shorter than that is kept whole.
    static std::string TitleWithoutExtension(std::string_view title);

    static bool IsBusy() { return s_busy.load(); }

private:
    enum Kind
    {
        Spectrum,
        Bank,
        Preset,
        Bitmap,
        Wave,
        KindCount
    };

    struct Request;
    bool Run(Kind kind, const Request& request, std::string& chosen);

    std::string mLastChoice[KindCount]; // the file field's content, per kind
    std::string mBankTitle;

    static inline std::atomic<bool> s_busy{false};
};

// The process-wide dialog object (built on first use); the plug-in object's bank and preset
// dialogs may use short-lived instances of their own.
CDlgFile& SharedDlgFile();
