// File dialogs behind a provider interface.
//
// The plug-in describes each open or save dialog in a FileDialogRequest (title, filters, start
// folder, default extension, the file field's initial content, the flags) and hands it to the
// installed provider, which answers with a chosen native path or "cancelled", either at once
// (Show) or later (Begin: a pending dialog that is polled without blocking). A dialog that cannot
// be shown at all (no chooser program, no display, a chooser that fails) answers "unavailable"
// with a reason the user can act on, so that it is never mistaken for the user's own cancel. The default provider is
// headless and always answers cancelled; tests install one that records requests and plays
// queued answers. The provider pointer is process-wide; user-interface thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class FileDialogKind
{
    Open,
    Save
};

struct FileFilter
{
    std::string description; // "Analyzed spectrum files (*.ord)"
    std::string pattern;     // "*.ord", several separated by ';'
};

struct FileDialogRequest
{
    FileDialogKind kind = FileDialogKind::Open;
    std::string title;
    std::vector<FileFilter> filters;
    std::string startFolder;      // the folder shown when initialFile names none
    std::string defaultExtension; // without the dot, added to a typed name that has none
    std::string initialFile;      // the file field's content: the last choice of this dialog
    size_t fileBufferSize = 512;  // the longest path the caller accepts, terminator included
    bool explorerStyle = false;
    bool hideReadOnly = true;
    bool overwritePrompt = true;
    bool keepWorkingFolder = true; // the dialog never changes the process's working folder
};

// A dialog that was opened and may not have been answered yet. Destroying it while the dialog is
// still open closes the dialog (a dialog process is ended and reaped).
class IPendingFileDialog
{
public:
    enum class State
    {
        Waiting,
        Chosen,
        Cancelled,
        // The dialog could not be shown at all, or its chooser failed: Reason() says why.
        Unavailable
    };

    virtual ~IPendingFileDialog() = default;
    // Never blocks: Waiting while the dialog is open, then its answer (with the native absolute
    // path in `chosenPath` when Chosen), the same at every later call.
    virtual State Poll(std::string& chosenPath) = 0;
    // Blocks until the dialog is answered, then answers as Poll.
    virtual State Wait(std::string& chosenPath) = 0;
    // Why an Unavailable dialog could not be shown, in words for the user; empty otherwise.
    virtual std::string Reason() const { return {}; }
};

// A dialog answered when it was opened.
class AnsweredFileDialog final : public IPendingFileDialog
{
public:
    AnsweredFileDialog(bool chosen, std::string path)
        : mState(chosen ? State::Chosen : State::Cancelled), mPath(std::move(path))
    { }
    // A dialog that could not be shown, and why.
    static std::unique_ptr<AnsweredFileDialog> CannotShow(std::string reason)
    {
        auto dialog = std::make_unique<AnsweredFileDialog>(false, std::string());
        dialog->mState = State::Unavailable;
        dialog->mReason = std::move(reason);
        return dialog;
    }
    State Poll(std::string& chosenPath) override
    {
        chosenPath = mState == State::Chosen ? mPath : std::string();
        return mState;
    }
    State Wait(std::string& chosenPath) override { return Poll(chosenPath); }
    std::string Reason() const override { return mReason; }

private:
    State mState;
    std::string mPath;
    std::string mReason;
};

class IFileDialogProvider
{
public:
    virtual ~IFileDialogProvider() = default;
    // Shows the dialog. True with a native absolute path in `chosenPath` when the user chose a
    // file; false when cancelled, failed or unavailable (Begin tells these apart).
    virtual bool Show(const FileDialogRequest& request, std::string& chosenPath) = 0;
    // Opens the dialog without waiting for its answer; never null. A provider that can only
    // answer at once answers through Show here.
    virtual std::unique_ptr<IPendingFileDialog> Begin(const FileDialogRequest& request)
    {
        std::string path;
        const bool chosen = Show(request, path);
        return std::make_unique<AnsweredFileDialog>(chosen, std::move(path));
    }
};

// The provider in use; never null (the headless default answers cancelled).
IFileDialogProvider& CurrentFileDialogProvider();

// Installs a provider (not owned); nullptr restores the headless default. Returns the previous
// provider, or nullptr when that was the default.
IFileDialogProvider* SetFileDialogProvider(IFileDialogProvider* provider);

} // namespace platform
