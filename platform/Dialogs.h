// File dialogs behind a provider interface.
//
// The plug-in describes each open or save dialog in a FileDialogRequest (title, filters, start
// folder, default extension, the file field's initial content, the flags) and hands it to the
// installed provider, which answers with a chosen native path or "cancelled". The default
// provider is headless and always answers cancelled; tests install one that records requests
// and plays queued answers. The provider pointer is process-wide; user-interface thread only.
#pragma once

#include <cstddef>
#include <string>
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

class IFileDialogProvider
{
public:
    virtual ~IFileDialogProvider() = default;
    // Shows the dialog. True with a native absolute path in `chosenPath` when the user chose a
    // file; false when cancelled or failed.
    virtual bool Show(const FileDialogRequest& request, std::string& chosenPath) = 0;
};

// The provider in use; never null (the headless default answers cancelled).
IFileDialogProvider& CurrentFileDialogProvider();

// Installs a provider (not owned); nullptr restores the headless default. Returns the previous
// provider, or nullptr when that was the default.
IFileDialogProvider* SetFileDialogProvider(IFileDialogProvider* provider);

} // namespace platform
