// Message sink: standard error by default, replaceable for tests.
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

IMessageSink* g_installed = nullptr;

} // namespace

IMessageSink& CurrentMessageSink()
{
    return g_installed ? *g_installed : DefaultSink();
}

IMessageSink* SetMessageSink(IMessageSink* sink)
{
    IMessageSink* previous = g_installed;
    g_installed = sink;
    return previous;
}

int ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon)
{
    return CurrentMessageSink().Show(text, caption, icon);
}

} // namespace platform
