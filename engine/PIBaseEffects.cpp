// The parameter interface: the effect designs that parameter conversion triggers (delay damping,
// distortion tone filters, reverb lengths and gains), handed to the engine's stages.
//
// These run on whichever thread stores the parameter, without a lock: every value the stages'
// designs write is one aligned 32-bit word, and every length is applied through its ring's mask
// by the audio thread.
#include "engine/Engine.h"
#include "engine/PIBase.h"
#include "engine/ParamNames.h"

void CPIBase::UpdateDelayDamping(int part)
{
    if (mEngine == nullptr || part < 0 || part >= kEngineParts)
        return;
    mEngine->Delay[part].DesignDamping(mEngine->Data.ValueRow[part][kParamDelayCutoff].f);
}

void CPIBase::UpdateDistortionFilters(int part)
{
    if (mEngine == nullptr || part < 0 || part >= kEngineParts)
        return;
    mEngine->Distortion[part].DesignTone(mEngine->Data.ValueRow[part][kParamDistCutoff].f);
}

void CPIBase::UpdateReverb()
{
    if (mEngine == nullptr)
        return;
    mEngine->Reverb.Design(mEngine->Data.GlobalValues);
}
