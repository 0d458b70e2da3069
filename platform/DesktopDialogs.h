// File dialogs on a Linux desktop through a chooser program: `zenity`, else `kdialog`, found on
// PATH and run with an argument vector (never through a shell).
//
// Without either program, without a display (neither DISPLAY nor WAYLAND_DISPLAY set), when the
// program cannot be started, or when it ends otherwise than with a choice (exit status 0) or the
// user's cancel (exit status 1), say with status 255 because it cannot open the display, a
// dialog answers unavailable with the reason in words for the user (quoting what the chooser
// wrote to its standard error), Show answers false, and one line goes to the log (standard
// error). Begin starts the chooser as a process of its own and returns at once; its pending
// dialog reads the answer and reaps the process from non-blocking polls, and ends and reaps it
// when destroyed first. Show waits for the chooser. User-interface thread; both allocate.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace platform {

class DesktopFileDialogs final : public IFileDialogProvider
{
public:
    bool Show(const FileDialogRequest& request, std::string& chosenPath) override;
    std::unique_ptr<IPendingFileDialog> Begin(const FileDialogRequest& request) override;

    // The chooser found on PATH (absolute path), empty when there is none.
    static std::string FindChooser();
    // The argument vector (program path first) that shows the request with that chooser.
    static std::vector<std::string> ChooserArguments(const std::string& chooser,
                                                     const FileDialogRequest& request);
};

// The process's desktop provider (for the plug-in entry to install).
DesktopFileDialogs& DesktopDialogs();

} // namespace platform
