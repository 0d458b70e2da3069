// Message sink: standard error by default, replaceable per thread.
#include "platform/MessageSink.h"

#include <cstdio>

namespace platform {

namespace {

class StandardErrorSink final : public IMessageSink
{
public:
    int Show(std::string_view text, std::string_view caption, MessageIcon) override
    {
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                     static_cast<int>(text.size()), text.data());
        std::fflush(stderr);
        return kMessageAnswerOk;
    }
};

StandardErrorSink& DefaultSink()
{
    static StandardErrorSink sink;
    return sink;
}

// Per thread: the editor's box installed for a call on one thread must never receive a message
// said meanwhile on another, and may go away once that thread has taken it back.
thread_local IMessageSink* t_installed = nullptr;

} // namespace

IMessageSink& CurrentMessageSink()
{
    return t_installed != nullptr ? *t_installed : DefaultSink();
}

IMessageSink* SetMessageSink(IMessageSink* sink)
{
    IMessageSink* previous = t_installed;
    t_installed = sink;
    return previous;
}

int ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon)
{
    return CurrentMessageSink().Show(text, caption, icon);
}

} // namespace platform
