// Scripted dialogs, recorded messages and shell launches for tests.
#include "ScriptedDialogs.h"

ScriptedFileDialogs::ScriptedFileDialogs() : m_previous(platform::SetFileDialogProvider(this)) { }

ScriptedFileDialogs::~ScriptedFileDialogs()
{
    platform::SetFileDialogProvider(m_previous);
}

bool ScriptedFileDialogs::Show(const platform::FileDialogRequest& request, std::string& chosenPath)
{
    m_requests.push_back(request);
    if (whileOpen)
        whileOpen(request);
    chosenPath.clear();
    if (m_answers.empty())
        return false;
    std::optional<std::string> answer = std::move(m_answers.front());
    m_answers.pop_front();
    if (!answer)
        return false;
    chosenPath = std::move(*answer);
    return true;
}

RecordingMessageSink::RecordingMessageSink() : m_previous(platform::SetMessageSink(this)) { }

RecordingMessageSink::~RecordingMessageSink()
{
    platform::SetMessageSink(m_previous);
}

int RecordingMessageSink::Show(std::string_view text, std::string_view caption,
                               platform::MessageIcon icon)
{
    messages.push_back({std::string(text), std::string(caption), icon});
    return answer;
}

RecordingShell::RecordingShell()
    : m_previous(platform::SetShellOpenHandler([this](const std::string& target) {
          targets.push_back(target);
          return succeeds;
      }))
{ }

RecordingShell::~RecordingShell()
{
    platform::SetShellOpenHandler(std::move(m_previous));
}
