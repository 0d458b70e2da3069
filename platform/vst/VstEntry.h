// What the plug-in's exported entry does, kept here so that it can be driven in-process.
#pragma once

#include "platform/vst/AudioEffect.h"

using EffectFactory = AudioEffect* (*)(audioMasterCallback audioMaster);

// Asks the host for its VST version (with a null effect record, as no record exists yet); a host
// that answers 0, or no host callback at all, gets null. Otherwise the factory builds the
// plug-in object and its effect record is returned (null when the factory gives none).
AEffect* VstPluginEntry(audioMasterCallback audioMaster, EffectFactory factory);
