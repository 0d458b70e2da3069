// The plug-in's exported entry points: VSTPluginMain and its old alias main.
#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) void* VSTPluginMain(void* hostCallback);
}

void* VSTPluginMain(void* /*hostCallback*/)
{
    return nullptr;
}

// Old hosts look the entry up as "main". g++ refuses an extern "C" function called main that
// does not return int, so the alias is a differently named function exported under that name.
extern "C" __attribute__((visibility("default"))) void* TessaranMainAlias(void* hostCallback) __asm__("main");
void* TessaranMainAlias(void* hostCallback)
{
    return VSTPluginMain(hostCallback);
}
