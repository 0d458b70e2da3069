// The plug-in's exported entry points: VSTPluginMain and its old alias main.
//
// The entry asks the host for its VST version; a host that answers 0 gets null. Otherwise
// createEffectInstance (plugin/VSTSynth.cpp) builds one plug-in object. In a host the file
// dialogs are the desktop's (zenity or kdialog), unless something installed a provider before.
#include "platform/DesktopDialogs.h"
#include "platform/vst/AudioEffectX.h"
#include "platform/vst/VstEntry.h"

extern "C" {
__attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster);
}

AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    static const bool desktopDialogs = [] {
        platform::IFileDialogProvider* previous =
            platform::SetFileDialogProvider(&platform::DesktopDialogs());
        if (previous != nullptr)
            platform::SetFileDialogProvider(previous);
        return true;
    }();
    (void)desktopDialogs;
    return VstPluginEntry(audioMaster, createEffectInstance);
}

// Old hosts look the entry up as "main". g++ refuses an extern "C" function called main that
// does not return int, so the alias is a differently named function exported under that name.
extern "C" __attribute__((visibility("default"))) AEffect*
TessaranMainAlias(audioMasterCallback audioMaster) __asm__("main");
AEffect* TessaranMainAlias(audioMasterCallback audioMaster)
{
    return VSTPluginMain(audioMaster);
}
