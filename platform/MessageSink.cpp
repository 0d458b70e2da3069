// Message sink: standard error by default, replaceable for tests.
#include "platform/MessageSink.h"

#include <cstdio>

#include "platform/ReplaceableService.h"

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

using SinkSlot = ReplaceableService<IMessageSink, StandardErrorSink>;

} // namespace

IMessageSink& CurrentMessageSink()
{
    return SinkSlot::Current();
}

IMessageSink* SetMessageSink(IMessageSink* sink)
{
    return SinkSlot::Install(sink);
}

int ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon)
{
    return CurrentMessageSink().Show(text, caption, icon);
}

} // namespace platform
