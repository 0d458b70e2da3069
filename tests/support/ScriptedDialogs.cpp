// Scripted dialogs, recorded messages and shell launches for tests.
#include "ScriptedDialogs.h"

#include "platform/DesktopDialogs.h"

// Installs itself and keeps the provider it replaced; the destructor puts that back, so nested
// helpers unwind correctly only in reverse order.
ScriptedFileDialogs::ScriptedFileDialogs() : mPrevious(platform::SetFileDialogProvider(this)) { }

ScriptedFileDialogs::~ScriptedFileDialogs()
{
    platform::SetFileDialogProvider(mPrevious);
}

DesktopFileDialogsInUse::DesktopFileDialogsInUse()
    : mPrevious(platform::SetFileDialogProvider(&platform::DesktopDialogs()))
{ }

DesktopFileDialogsInUse::~DesktopFileDialogsInUse()
{
    platform::SetFileDialogProvider(mPrevious);
}

bool ScriptedFileDialogs::Show(const platform::FileDialogRequest& request, std::string& chosenPath)
{
    // The request is recorded and whileOpen runs before any answer is taken, so a second dialog
    // opened from whileOpen takes the front of the queue first.
    mRequests.push_back(request);
    if (whileOpen)
        whileOpen(request);
    // Cleared first, so a cancel or an empty queue leaves no stale path.
    chosenPath.clear();
    if (mAnswers.empty())
        return false;
    std::optional<std::string> answer = std::move(mAnswers.front());
    mAnswers.pop_front();
    // A QueueCancel entry answers false, as a cancelled dialog does.
    if (!answer)
        return false;
    chosenPath = std::move(*answer);
    return true;
}

RecordingMessageSink::RecordingMessageSink() : mPrevious(platform::SetMessageSink(this)) { }

RecordingMessageSink::~RecordingMessageSink()
{
    platform::SetMessageSink(mPrevious);
}

int RecordingMessageSink::Show(std::string_view text, std::string_view caption,
                               platform::MessageIcon icon)
{
    messages.push_back({std::string(text), std::string(caption), icon});
    return answer;
}

RecordingShell::RecordingShell()
    : mPrevious(platform::SetShellOpenHandler([this](const std::string& target) {
          targets.push_back(target);
          return succeeds;
      }))
{ }

RecordingShell::~RecordingShell()
{
    // Restores the handler that was there before construction.
    platform::SetShellOpenHandler(std::move(mPrevious));
}
