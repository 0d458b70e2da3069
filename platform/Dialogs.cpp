// Dialog provider registry and the headless default.
#include "platform/Dialogs.h"

namespace platform {

namespace {

// A plug-in without a desktop dialog toolkit behaves as if the user cancelled every dialog.
class HeadlessDialogs final : public IFileDialogProvider
{
public:
    bool Show(const FileDialogRequest&, std::string& chosenPath) override
    {
        chosenPath.clear();
        return false;
    }
};

HeadlessDialogs& Headless()
{
    static HeadlessDialogs provider;
    return provider;
}

IFileDialogProvider* g_provider = nullptr;

} // namespace

IFileDialogProvider& CurrentFileDialogProvider()
{
    return g_provider ? *g_provider : Headless();
}

IFileDialogProvider* SetFileDialogProvider(IFileDialogProvider* provider)
{
    IFileDialogProvider* previous = g_provider;
    g_provider = provider;
    return previous;
}

} // namespace platform
