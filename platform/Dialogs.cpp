// Dialog provider registry and the headless default.
#include "platform/Dialogs.h"

#include "platform/ReplaceableService.h"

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

using ProviderSlot = ReplaceableService<IFileDialogProvider, HeadlessDialogs>;

} // namespace

IFileDialogProvider& CurrentFileDialogProvider()
{
    return ProviderSlot::Current();
}

IFileDialogProvider* SetFileDialogProvider(IFileDialogProvider* provider)
{
    return ProviderSlot::Install(provider);
}

} // namespace platform
