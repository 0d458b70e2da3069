// Where the plug-in's user messages go (the stand-in for a message box).
//
// The default sink writes "<caption>: <text>" to standard error and answers kMessageAnswerOk;
// the open editor installs its message box around each of its calls, tests a recording sink.
// The installed sink is the calling thread's own: a sink installed on one thread is never reached
// from another (editors driven from two threads each show their messages in their own box), and a
// thread that installed none, such as a worker, uses the default. Any thread may show a message.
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

// The calling thread's sink; never null.
IMessageSink& CurrentMessageSink();

// Installs a sink for the calling thread (not owned; it must outlive its installation, or be
// replaced first); nullptr restores the default. Returns the sink that this thread had installed
// before, or nullptr when that was the default.
IMessageSink* SetMessageSink(IMessageSink* sink);

// CurrentMessageSink().Show(...)
int ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon);

} // namespace platform
