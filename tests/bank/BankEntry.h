// What the bank tests share beside the chunk fixtures: the plug-in's entry for our host's
// in-process instances, and a file read whole.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vst/VstEntry.h"
#include "plugin/VSTSynth.h"

namespace banktest {
inline AEffect* Entry(audioMasterCallback audioMaster)
{
    return VstPluginEntry(audioMaster, createEffectInstance);
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}
} // namespace banktest
