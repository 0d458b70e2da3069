// Test helpers that stand in for the user: scripted file dialogs, a recording message sink and
// a recording shell; and one that hands the dialogs to the desktop's own choosers. Each installs
// itself on construction and restores what was installed before on destruction.
#pragma once

#include "platform/Dialogs.h"
#include "platform/MessageSink.h"
#include "platform/Shell.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Answers file dialogs from a queue (a path, or cancel) and records every request it was shown.
// With the queue empty it answers cancelled.
class ScriptedFileDialogs final : public platform::IFileDialogProvider
{
public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs() override;
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    void QueueChoice(std::string path) { mAnswers.emplace_back(std::move(path)); }
    void QueueCancel() { mAnswers.emplace_back(std::nullopt); }

    // Called while a dialog is "open", before it answers (to try a second dialog, say).
    std::function<void(const platform::FileDialogRequest&)> whileOpen;

    const std::vector<platform::FileDialogRequest>& Requests() const { return mRequests; }
    size_t Pending() const { return mAnswers.size(); }

    bool Show(const platform::FileDialogRequest& request, std::string& chosenPath) override;

private:
    std::deque<std::optional<std::string>> mAnswers;
    std::vector<platform::FileDialogRequest> mRequests;
    platform::IFileDialogProvider* mPrevious = nullptr;
};

// Hands the file dialogs to the desktop's own choosers (found on PATH), as outside the tests.
class DesktopFileDialogsInUse
{
public:
    DesktopFileDialogsInUse();
    ~DesktopFileDialogsInUse();
    DesktopFileDialogsInUse(const DesktopFileDialogsInUse&) = delete;
    DesktopFileDialogsInUse& operator=(const DesktopFileDialogsInUse&) = delete;

private:
    platform::IFileDialogProvider* mPrevious = nullptr;
};

// Records every message and answers with `answer`.
class RecordingMessageSink final : public platform::IMessageSink
{
public:
    struct Message
    {
        std::string text;
        std::string caption;
        platform::MessageIcon icon;
    };

    RecordingMessageSink();
    ~RecordingMessageSink() override;
    RecordingMessageSink(const RecordingMessageSink&) = delete;
    RecordingMessageSink& operator=(const RecordingMessageSink&) = delete;

    int answer = platform::kMessageAnswerOk;
    std::vector<Message> messages;

    int Show(std::string_view text, std::string_view caption, platform::MessageIcon icon) override;

private:
    platform::IMessageSink* mPrevious = nullptr;
};

// Replaces the xdg-open launch: records each target and answers `succeeds`.
class RecordingShell
{
public:
    RecordingShell();
    ~RecordingShell();
    RecordingShell(const RecordingShell&) = delete;
    RecordingShell& operator=(const RecordingShell&) = delete;

    bool succeeds = true;
    std::vector<std::string> targets;

private:
    platform::ShellOpenHandler mPrevious;
};
