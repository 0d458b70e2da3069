// The open and save dialogs for analysed spectra, banks, presets, bitmaps and wave files.
//
// Each dialog describes itself to the installed platform dialog provider (title, filters, start
// folder, default extension, the last choice of its kind in this process) and turns the answer
// into its result. One process-wide busy flag keeps a second dialog from opening while one is
// shown: it then answers false at once and leaves its results untouched. A cancelled or failed
// dialog empties its results and answers false. A dialog that cannot be shown at all (no chooser
// program, no display, a chooser that fails) also answers so, after saying why through the
// platform's message sink (the dialog's title as the caption); the user's own cancel says
// nothing. User-interface threads: editors on several threads share the one dialog of the
// process (the busy flag and the open dialog's owner are atomic, and only the owner's thread
// touches its open dialog), while what belongs to one call (the AnswerLater scope, a chosen file
// handed to its action) is the calling thread's own.
//
// Inside an AnswerLater scope a dialog that its provider cannot answer at once is not waited
// for: it answers false at once and stays pending. The scope's owner polls it (ServePending,
// from its idle tick); when the user has chosen a file, the scope's action runs again and the
// same kind of dialog then answers with that file without showing anything. Outside such a scope
// a dialog waits for its answer.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Dialogs.h"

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
    // What reads the chosen sound: the sound-file library (WAV, AIFF, FLAC, Ogg and more) or the
    // plain PCM WAV reader. The dialog offers what it reads, and all files.
    enum class WaveReader
    {
        SoundFiles,
        PcmWave
    };
    // The full path; its folder becomes the settings' WavefilePath (the next wave or record
    // dialog starts there).
    bool OpenWave(std::string& path, WaveReader reader = WaveReader::SoundFiles);
    bool ChooseRecordFile(std::string& path);

    const std::string& GetBankTitle() const { return mBankTitle; }

    // A file's title without its extension: the last four characters (".ext") removed; a title
    // shorter than that is kept whole.
    static std::string TitleWithoutExtension(std::string_view title);

    static bool IsBusy() { return s_busy.load() || s_pendingOwner.load() != nullptr; }

    // An action of `owner` that may open a dialog, run inside the scope (not nested: an inner
    // scope changes nothing).
    class AnswerLater
    {
    public:
        AnswerLater(const void* owner, std::function<void()> action);
        ~AnswerLater();
        AnswerLater(const AnswerLater&) = delete;
        AnswerLater& operator=(const AnswerLater&) = delete;

    private:
        bool mOuter = false;
    };

    // True while a dialog of the owner is open.
    static bool HasPending(const void* owner);
    // Polls the owner's open dialog without blocking. When it was answered, the dialog is closed,
    // and a chosen file is handed to the action that opened it, run again here; a dialog whose
    // chooser failed says why, as one that cannot be shown does. True when the owner's dialog
    // closed at this call.
    static bool ServePending(const void* owner);
    // Closes the owner's open dialog (its process ended and reaped) as cancelled.
    static void CancelPending(const void* owner);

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
    // How a dialog ended: not shown because another one is (results untouched), cancelled or
    // failed (the path emptied), or a file chosen.
    enum class Answer
    {
        Busy,
        Cancelled,
        Chosen
    };
    // Takes the busy flag; false while a dialog is shown or open.
    static bool Enter();
    // Shows the described dialog while holding the busy flag; the chosen path in `chosen`.
    static Answer Show(const Request& request, std::string& chosen);

    std::string mBankTitle;

    static inline std::atomic<bool> s_busy{false};
    // The file field's content, per kind: the last file chosen in this process.
    static inline std::string s_lastChoice[KindCount];
    // The scope an action runs in (the calling thread's), and the dialog it left open. The
    // owner is set last and cleared last, so that another thread sees the dialog open or gone
    // whole; the other fields belong to the owner's thread while it is set.
    static inline thread_local const void* s_scopeOwner = nullptr;
    static inline thread_local std::function<void()> s_scopeAction;
    static inline std::unique_ptr<platform::IPendingFileDialog> s_pending;
    static inline std::atomic<const void*> s_pendingOwner{nullptr};
    static inline Kind s_pendingKind = KindCount;
    static inline const char* s_pendingTitle = nullptr;
    static inline std::function<void()> s_pendingAction;
    // A chosen file waiting for the action that asked for it to run again (on this thread).
    static inline thread_local Kind s_answerKind = KindCount;
    static inline thread_local std::string s_answer;
};

// The process-wide dialog object (built on first use); the plug-in object's bank and preset
// dialogs may use short-lived instances of their own.
CDlgFile& SharedDlgFile();
