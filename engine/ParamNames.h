// The names of every part-parameter slot, mix value and global value: the one list the
// descriptors, conversions, value texts, engine, MIDI handler and editor address them by.
//
// Part parameter k is slot k of the program's stored values and of the engine's TargetRow and
// ValueRow; host parameter k is part parameter k. Names follow the descriptors' names, with the
// section in front where several parameters share a name ("Level" of the delay is kParamDelayLevel).
#pragma once

#include <cstdint>

enum EPartParam : int32_t
{
    // Resynthesis filter and levels
    kParamBright = 1,
    kParamCutoff = 2,
    kParamSlope = 3,
    kParamResonance = 4,
    kParamBandwidth = 5,
    kParamLevel = 6,  // partial level offset, whole decibels 0..80
    kParamRNoise = 7, // residual noise balance
    kParamEQLow = 8,  // low-shelf gain
    kParamEQLowFreq = 9,
    kParamEQHigh = 10, // high-shelf gain
    kParamEQHighFreq = 11,
    kParamVolume = 12,
    kParamPan = 13,
    // Modulation group 1 (the play position) and group 2 (the cutoff): envelope, key, control
    kParamPositionADSR = 14,
    kParamPositionKey = 15,
    kParamPositionControl = 16,
    kParamCutoffADSR = 17,
    kParamCutoffKey = 18,
    kParamCutoffControl = 19,
    kParamVelocity = 20,
    kParamDepth = 21,
    kParamAmountBright = 22, // the three "Amount" knobs: brightness, pitch, morph
    kParamAmountPitch = 23,
    kParamAmountMorph = 24,
    kParamModWheel = 30,
    kParamPitchbend = 31,
    // Modulation sources 1..6 (menu values naming a voice field)
    kParamSourceVelocity = 32,
    kParamSourceBright = 33,
    kParamSourceCutoff = 34,
    kParamSourcePosition = 35,
    kParamSourcePitch = 36,
    kParamSourceMorph = 37,
    // Pitch and voice
    kParamGlide = 40,
    kParamBend = 41, // pitch-bend range in semitones
    kParamTune = 42, // semitone + fine, formed by the engine's smoothing
    kParamSemitone = 43,
    kParamFine = 44,
    kParamPartials = 45,
    kParamPhase = 46,     // phase switch
    kParamGlideMode = 47, // 0 normal, 1 fingered
    kParamGlideType = 48,
    kParamPriority = 49,
    kParamEnsemble = 50,
    kParamSpread = 51,     // partial stretch
    kParamSampleKey = 52,  // the data set's root key + 60
    kParamSampleFine = 53, // the data set's fine tune + 50
    kParamLegato = 54,
    kParamRSync = 55,
    // Resynthesis play
    kParamPlayMode = 56,
    kParamPosition = 57,
    kParamTime = 58,
    kParamStartPos = 59,
    kParamEndPos = 60,
    kParamLoopStart = 61,
    kParamLoopLength = 62,
    kParamBlurF = 63,
    kParamBlurA = 64,
    // Modulation effect
    kParamMFxType = 65,
    kParamMFxDual = 66,
    kParamMFxRate = 67,
    kParamMFxSpread = 68,
    kParamMFxDelay = 69,
    kParamMFxDepth = 70,
    kParamMFxFeedback = 71,
    kParamMFxLevel = 72,
    // Delay
    kParamDelayType = 73,
    kParamDelay1 = 74,
    kParamDelay2 = 75,
    kParamDelayFeedback = 76,
    kParamDelayLevel = 77,
    kParamDelayCutoff = 78,
    kParamDelayMIDI = 79, // delay times as tempo-synced note values
    // Distortion
    kParamDistType = 80,
    kParamDistPoly = 81,
    kParamDistCutoff = 82,
    kParamDistTone = 83,
    kParamDistLevel = 84,
    kParamDistDrive = 85,
    kParamMFxSync = 86, // modulation-effect rate as a tempo-synced note value
    // Effect switches
    kParamDistOn = 87,
    kParamDelayOn = 88,
    kParamMFxOn = 89,
    kParamReverbOn = 90,
    // Reverb (shared with the global values kGlobalReverbPreset..kGlobalReverbOn)
    kParamReverbPreset = 91,
    kParamReverbPredelay = 92,
    kParamReverbTime = 93,
    kParamReverbSize = 94,
    kParamReverbStructure = 95,
    kParamReverbFusion = 96,
    kParamReverbDamping = 97,
    kParamReverbLevel = 98, // the part's reverb send
    // Arpeggiator
    kParamArpeggio = 99,  // bit 0 on, bit 1 hold
    kParamArpRange = 100, // octaves 1..8
    kParamArpClock = 101, // 0..17 note values, 18..25 rhythm patterns
    kParamArpMode = 102,  // 0 up, 1 down, 2 alternating, 3 random
    kParamEGTime = 103,   // all envelope times
    kParamVoices = 104,
    // LFO 1 and LFO 2 (LFO 2's four slots follow LFO 1's at kLfoParamStride)
    kParamLFO1Wave = 105,
    kParamLFO1Sync = 106,
    kParamLFO1Rate = 107,
    kParamLFO1Level = 108, // fade-in time
    kParamLFO2Wave = 109,
    kParamLFO2Sync = 110,
    kParamLFO2Rate = 111,
    kParamLFO2Level = 112,
    // Partial LFO
    kParamPartialFreq = 113,
    kParamPartialFreqVar = 114,
    kParamPartialPhaseVar = 115,
    kParamPartialDepth = 116,
    // Envelopes 1..4: seven slots each from kParamEG1Delay at kEnvelopeParamStride
    kParamEG1Delay = 117,
    kParamEG1Attack = 118,
    kParamEG1Decay = 119,
    kParamEG1Sustain = 120,
    kParamEG1Release = 121,
    kParamEG1Forced = 122, // forced-release setting, no descriptor
    kParamEG1Trigger = 123,
    kParamEG2Delay = 124,
    kParamEG2Attack = 125,
    kParamEG2Decay = 126,
    kParamEG2Sustain = 127,
    kParamEG2Release = 128,
    kParamEG2Forced = 129,
    kParamEG2Trigger = 130,
    kParamEG3Delay = 131,
    kParamEG3Attack = 132,
    kParamEG3Decay = 133,
    kParamEG3Sustain = 134,
    kParamEG3Release = 135,
    kParamEG3Forced = 136,
    kParamEG3Trigger = 137,
    kParamEG4Delay = 138,
    kParamEG4Attack = 139,
    kParamEG4Decay = 140,
    kParamEG4Sustain = 141,
    kParamEG4Release = 142,
    kParamEG4Forced = 143,
    kParamEG4Trigger = 144,
    kParamEG1AfterAttack = 145, // the stage after the attack of envelopes 1..4
    kParamEG2AfterAttack = 146,
    kParamEG3AfterAttack = 147,
    kParamEG4AfterAttack = 148,
    kParamFilterType = 149,
    kParamLock = 150,
    kParamUnisono = 151,
    kParamPeak = 152, // computed by the engine
    kParamRKey = 153,
    // Pole-zero filter: frequency and radius of pair j (0..7) at base + 2j and base + 2j + 1
    kParamPoleA = 154,
    kParamZeroA = 170,
    kParamPoleB = 186,
    kParamZeroB = 202,
    kParamPZCount = 218,
    kParamHostCount = 200, // the host sees part parameters 0..199
    kParamCount = 264,
};

inline constexpr int kLfoParamStride = kParamLFO2Wave - kParamLFO1Wave;
inline constexpr int kEnvelopeParamStride = kParamEG2Delay - kParamEG1Delay;
inline constexpr int kPoleZeroParamCount = kParamPZCount - kParamPoleA;
static_assert(kParamEG4Trigger == kParamEG1Trigger + 3 * kEnvelopeParamStride);
static_assert(kParamLFO2Level == kParamLFO1Level + kLfoParamStride);
static_assert(kParamZeroB + 16 == kParamPZCount);

// Mix values of a part (the editor's value type 1).
enum EMixParam : int32_t
{
    kMixReverb = 0, // reverb send
    kMixChorus = 1,
    kMixLevel = 2,
    kMixPan = 3,
    kMixChannel = 4, // MIDI channel
    kMixKeyLow = 5,  // key range
    kMixKeyHigh = 6,
    kMixMute = 9,
    kMixVoices = 10,
    kMixSolo = 11,
    kMixSoloActive = 12, // set with the solo
    kMixOutput = 14,
    kMixProgram = 15, // the part's program number, stored unscaled
    kMixCount = 16,
};

// Global values (the editor's value type 2); 5..12 are the reverb settings that the part
// parameters kParamReverbPreset..kParamReverbDamping and kParamReverbOn share.
enum EGlobalParam : int32_t
{
    kGlobalSmoothing = 1, // engine only: the smoothing coefficient
    kGlobalMaster = 2,
    kGlobalPan = 3,
    kGlobalReverb = 4, // reverb output level (fixed at 1)
    kGlobalReverbPreset = 5,
    kGlobalReverbPredelay = 6,
    kGlobalReverbTime = 7,
    kGlobalReverbSize = 8,
    kGlobalReverbStructure = 9,
    kGlobalReverbFusion = 10,
    kGlobalReverbDamping = 11,
    kGlobalReverbOn = 12,
    kGlobalCount = 16,
};

// Synth commands: the system parameters (the editor's value type 9) that the plug-in object
// answers and acts on. Numbers without a handler read 0 and do nothing.
enum ESynthCommand : int32_t
{
    kCommandMidiInput = 1, // device selectors, inactive outside the layout editor
    kCommandMidiOutput = 2,
    kCommandAudioInput = 3,
    kCommandAudioOutput = 4,
    kCommandProgram = 5,     // the program selector
    kCommandBankFile = 6,    // the bank's name; writing loads a bank file
    kCommandPart = 10,       // the part selector
    kCommandLevelMeter = 32, // the current part's level
    kCommandEngineText = 36, // oscillator count and processor load
    kCommandSampleRate = 99,
    kCommandReverbPreset = 100,
    kCommandPresetLabel = 101,
    kCommandSavePreset = 102,
    kCommandSaveBank = 103,
    kCommandLoadPreset = 104,
    kCommandLoadBank = 105,
    kCommandStoreSound = 106,
    kCommandDesignLabel = 108,
    kCommandDistortionEditor = 111,
    kCommandDelayEditor = 112,
    kCommandModEffectEditor = 113,
    kCommandShowMidiController = 119,
    kCommandNextPreset = 121,
    kCommandPreviousPreset = 122,
    kCommandMainMenu = 123,
    kCommandStoreCompare = 125,
    kCommandRestoreCompare = 126,
    kCommandInitSound = 127,
    kCommandRandomize = 128,
    kCommandOpenSpectrum = 129,
    kCommandCategory0 = 166, // the preset browser's five category selectors
    kCommandCategory1 = 167,
    kCommandCategory2 = 168,
    kCommandCategory3 = 169,
    kCommandCategory4 = 170,
    kCommandBrowseSounds = 172,
    kCommandSetCategories = 173,
    kCommandReverbEditor = 180,
    kCommandAllNotesOff = 181,
};
