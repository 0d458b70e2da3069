// Where the plug-in's user messages go (the stand-in for a message box).
//
// The default sink writes "<caption>: <text>" to standard error and answers kMessageAnswerOk;
// tests install a recording sink. The sink pointer is process-wide; install and show from the
// user-interface thread only.
#pragma once

#include <string_view>

namespace platform {

enum class MessageIcon
{
    Error,
    Warning,
    Information
};

// The answer of a message that only offers an OK button.
inline constexpr int kMessageAnswerOk = 1;

class IMessageSink
{
public:
    virtual ~IMessageSink() = default;
    // Shows the message and returns the user's answer.
    virtual int Show(std::string_view text, std::string_view caption, MessageIcon icon) = 0;
};

// The sink in use; never null.
IMessageSink& CurrentMessageSink();

// Installs a sink (not owned; it must outlive its installation); nullptr restores the default.
// Returns the sink that was installed before, or nullptr when that was the default.
IMessageSink* SetMessageSink(IMessageSink* sink);

// CurrentMessageSink().Show(...)
int ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon);

} // namespace platform
