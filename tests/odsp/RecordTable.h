// Every record class with its attributes (name, type name, flags) and default set.
#pragma once

#include "odsp/Audio.h"
#include "odsp/AudioFileConfig.h"
#include "odsp/AudioFileHeader.h"
#include "odsp/AudioTextDescriptors.h"
#include "odsp/BinaryAudioOpConfig.h"
#include "odsp/CircularShiftConfig.h"
#include "odsp/CleanTracksConfig.h"
#include "odsp/FFTConfig.h"
#include "odsp/Frame.h"
#include "odsp/FundFreqDetectConfig.h"
#include "odsp/Fundamental.h"
#include "odsp/IFFTConfig.h"
#include "odsp/MonoAudioFileReaderConfig.h"
#include "odsp/MonoAudioFileWriterConfig.h"
#include "odsp/MultiChannelAudioFileReaderConfig.h"
#include "odsp/MultiChannelAudioFileWriterConfig.h"
#include "odsp/OverlapAddConfig.h"
#include "odsp/PhaseManagementConfig.h"
#include "odsp/SMSAnalysisConfig.h"
#include "odsp/SMSSynthesisConfig.h"
#include "odsp/Segment.h"
#include "odsp/SimplifyTracksConfig.h"
#include "odsp/SinTrackingConfig.h"
#include "odsp/SpecAdder2Config.h"
#include "odsp/SpecSubstracter2Config.h"
#include "odsp/SpectralAnalysisConfig.h"
#include "odsp/SpectralPeak.h"
#include "odsp/SpectralPeakArray.h"
#include "odsp/SpectralPeakDetectConfig.h"
#include "odsp/SpectralSynthesisConfig.h"
#include "odsp/Spectrum.h"
#include "odsp/SpectrumConfig.h"
#include "odsp/SynthSineSpectrumConfig.h"
#include "odsp/TopLevelProcessingConfig.h"
#include "odsp/WindowGeneratorConfig.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// One expected attribute of a record class: its name, its type spelled as text, and three flags.
struct ExpectedAttribute
{
    // The attribute name exactly as the class declares it, including prefixes such as "pr" where
    // it has one.
    const char* name;
    // The type is written as a string with any template arguments inside it, e.g. "Array<TIndex>"
    // or "List<Frame>".
    const char* typeName;
    // In the rows below, this flag is true for enum-typed, array, list, BPF and nested-record
    // attributes. It is false for numeric types, bool, Text, Filename and std::string; e.g.
    // Spectrum's "Scale" (EScale) is true and "SpectralRange" (TData) is false.
    bool component;
    // True only on rows whose type names another class of this table, such as Frame's "Spectrum"
    // or SMSAnalysisConfig's "PeakDetect". Every such row also has component true. Rows of type
    // DataArray or List<Frame> keep it false.
    bool record;
    // Whether the attribute belongs to the class's default set. Every row of AudioFileHeader and
    // AudioTextDescriptors has it false. In Frame only CenterTime and Duration have it true, and
    // in Spectrum prBPFSize, ComplexArray, PolarArray and both BPFs have it false.
    bool byDefault;
};

// One record class: its name, a way to build an instance and its expected attributes in the listed
// order.
struct ExpectedRecord
{
    // In every row this is the name of the class that the row's make lambda creates.
    const char* className;
    // Each call allocates a new instance with new and returns it as a raw pointer, so the caller
    // owns it and must delete it. The lambda's concrete pointer is converted to DynamicType* on
    // return, which requires every listed class to convert to DynamicType*.
    std::function<ODSP::DynamicType*()> make;
    // This list may be empty: BinaryAudioOpConfig, SpecAdder2Config, SpecSubstracter2Config and
    // TopLevelProcessingConfig are listed with no attributes.
    std::vector<ExpectedAttribute> attributes;
};

// Builds a fresh vector on each call and creates no records itself; only calling make does that.
// Rows are in byte order of class name, so "FundFreqDetectConfig" precedes "Fundamental" and
// "SpecAdder2Config" precedes "SpectralAnalysisConfig". CleanTracksConfig and SimplifyTracksConfig
// have identical attribute rows. The prSamplingRate rows are typed int, while other sampling-rate
// attributes such as CleanTracksConfig's "SamplingRate" are TData.
inline std::vector<ExpectedRecord> ExpectedRecords()
{
    using namespace ODSP;
    // clang-format off
    return {
        {"Audio", [] { return new Audio; }, {
            {"SampleRate", "TData", false, false, true},
            {"BeginTime", "TTime", false, false, true},
            {"Buffer", "DataArray", true, false, true},
        }},
        {"AudioFileConfig", [] { return new AudioFileConfig; }, {
            {"Filename", "Filename", false, false, true},
            {"Filetype", "EAudioFileType", true, false, true},
            {"SampleRate", "TData", false, false, true},
            {"Channels", "short", false, false, true},
            {"KeepFrameSizes", "bool", false, false, true},
            {"FrameSize", "int", false, false, true},
            {"StartFrame", "int", false, false, true},
        }},
        {"AudioFileHeader", [] { return new AudioFileHeader; }, {
            {"SampleRate", "TData", false, false, false},
            {"Samples", "TSize", false, false, false},
            {"Channels", "TSize", false, false, false},
            {"Length", "TTime", false, false, false},
            {"Format", "EAudioFileFormat", true, false, false},
            {"Encoding", "EAudioFileEncoding", true, false, false},
            {"Endianess", "EAudioFileEndianess", true, false, false},
        }},
        {"AudioTextDescriptors", [] { return new AudioTextDescriptors; }, {
            {"Artist", "Text", false, false, false},
            {"Title", "Text", false, false, false},
            {"Album", "Text", false, false, false},
            {"TrackNumber", "Text", false, false, false},
            {"Composer", "Text", false, false, false},
            {"Performer", "Text", false, false, false},
        }},
        {"BinaryAudioOpConfig", [] { return new BinaryAudioOpConfig; }, {
        }},
        {"CircularShiftConfig", [] { return new CircularShiftConfig; }, {
            {"Amount", "TData", false, false, true},
        }},
        {"CleanTracksConfig", [] { return new CleanTracksConfig; }, {
            {"MaxDropOut", "TSize", false, false, true},
            {"MinLength", "TSize", false, false, true},
            {"FreqDev", "TData", false, false, true},
            {"SamplingRate", "TData", false, false, true},
            {"SpecSize", "int", false, false, true},
        }},
        {"FFTConfig", [] { return new FFTConfig; }, {
            {"AudioSize", "int", false, false, true},
        }},
        {"Frame", [] { return new Frame; }, {
            {"CenterTime", "TData", false, false, true},
            {"Duration", "TData", false, false, true},
            {"Spectrum", "Spectrum", true, true, false},
            {"SinusoidalAnalSpectrum", "Spectrum", true, true, false},
            {"SpectralPeakArray", "SpectralPeakArray", true, true, false},
            {"Fundamental", "Fundamental", true, true, false},
            {"OutSpec", "Spectrum", true, true, false},
            {"ResidualSpec", "Spectrum", true, true, false},
            {"SinusoidalSpec", "Spectrum", true, true, false},
            {"AudioFrame", "Audio", true, true, false},
            {"SinusoidalAudioFrame", "Audio", true, true, false},
            {"ResidualAudioFrame", "Audio", true, true, false},
            {"SynthAudioFrame", "Audio", true, true, false},
            {"IsHarmonic", "bool", false, false, false},
        }},
        {"FundFreqDetectConfig", [] { return new FundFreqDetectConfig; }, {
            {"ReferenceFundFreq", "TData", false, false, true},
            {"LowestFundFreq", "TData", false, false, true},
            {"HighestFundFreq", "TData", false, false, true},
            {"MaxCandMagDiff", "TData", false, false, true},
            {"MaxFundFreqError", "TData", false, false, true},
            {"PMp", "TData", false, false, true},
            {"PMq", "TData", false, false, true},
            {"PMr", "TData", false, false, true},
            {"MPp", "TData", false, false, true},
            {"MPq", "TData", false, false, true},
            {"MPr", "TData", false, false, true},
            {"PMnPeaks", "TSize", false, false, true},
            {"MPnPeaks", "TSize", false, false, true},
            {"PMCont", "TData", false, false, true},
            {"MPCont", "TData", false, false, true},
            {"NInt", "TSize", false, false, true},
            {"NMaxCandidates", "TSize", false, false, true},
        }},
        {"Fundamental", [] { return new Fundamental; }, {
            {"CandidatesFreq", "DataArray", true, false, true},
            {"CandidatesErr", "DataArray", true, false, true},
        }},
        {"IFFTConfig", [] { return new IFFTConfig; }, {
            {"AudioSize", "int", false, false, true},
        }},
        {"MonoAudioFileReaderConfig", [] { return new MonoAudioFileReaderConfig; }, {
            {"SourceFile", "AudioFile", true, false, true},
            {"SelectedChannel", "TIndex", false, false, true},
            {"Loop", "bool", false, false, true},
        }},
        {"MonoAudioFileWriterConfig", [] { return new MonoAudioFileWriterConfig; }, {
            {"TargetFile", "AudioFile", true, false, true},
        }},
        {"MultiChannelAudioFileReaderConfig", [] { return new MultiChannelAudioFileReaderConfig; }, {
            {"SourceFile", "AudioFile", true, false, true},
            {"SelectedChannels", "Array<TIndex>", true, false, false},
        }},
        {"MultiChannelAudioFileWriterConfig", [] { return new MultiChannelAudioFileWriterConfig; }, {
            {"TargetFile", "AudioFile", true, false, true},
        }},
        {"OverlapAddConfig", [] { return new OverlapAddConfig; }, {
            {"FrameSize", "TSize", false, false, true},
        }},
        {"PhaseManagementConfig", [] { return new PhaseManagementConfig; }, {
            {"MaxSines", "TSize", false, false, true},
            {"SamplingRate", "TData", false, false, true},
            {"Type", "EPhaseGeneration", true, false, true},
        }},
        {"SMSAnalysisConfig", [] { return new SMSAnalysisConfig; }, {
            {"SinSpectralAnalysis", "SpectralAnalysisConfig", true, true, true},
            {"ResSpectralAnalysis", "SpectralAnalysisConfig", true, true, true},
            {"PeakDetect", "SpectralPeakDetectConfig", true, true, true},
            {"FundFreqDetect", "FundFreqDetectConfig", true, true, true},
            {"SinTracking", "SinTrackingConfig", true, true, true},
            {"prSamplingRate", "int", false, false, true},
            {"prFFTSize", "int", false, false, true},
            {"SynthSineSpectrum", "SynthSineSpectrumConfig", true, true, true},
            {"NoiseAnalysis", "int", false, false, true},
        }},
        {"SMSSynthesisConfig", [] { return new SMSSynthesisConfig; }, {
            {"SynthSineSpectrum", "SynthSineSpectrumConfig", true, true, true},
            {"PhaseMan", "PhaseManagementConfig", true, true, true},
            {"SpectralSynth", "SpectralSynthesisConfig", true, true, true},
            {"OverlapAddSin", "OverlapAddConfig", true, true, true},
            {"OverlapAddRes", "OverlapAddConfig", true, true, true},
            {"OverlapAddGlobal", "OverlapAddConfig", true, true, true},
            {"prSamplingRate", "int", false, false, true},
        }},
        {"Segment", [] { return new Segment; }, {
            {"BeginTime", "TTime", false, false, true},
            {"EndTime", "TTime", false, false, true},
            {"prHoldsData", "bool", false, false, true},
            {"prFramesArray", "List<Frame>", true, false, true},
            {"Audio", "Audio", true, true, true},
            {"Children", "List<Segment>", true, false, true},
            {"SamplingRate", "TData", false, false, true},
            {"Id", "std::string", false, false, false},
        }},
        {"SimplifyTracksConfig", [] { return new SimplifyTracksConfig; }, {
            {"MaxDropOut", "TSize", false, false, true},
            {"MinLength", "TSize", false, false, true},
            {"FreqDev", "TData", false, false, true},
            {"SamplingRate", "TData", false, false, true},
            {"SpecSize", "int", false, false, true},
        }},
        {"SinTrackingConfig", [] { return new SinTrackingConfig; }, {
            {"Threshold", "TData", false, false, true},
            {"nMaxSines", "TSize", false, false, true},
            {"IsHarmonic", "bool", false, false, true},
        }},
        {"SpecAdder2Config", [] { return new SpecAdder2Config; }, {
        }},
        {"SpecSubstracter2Config", [] { return new SpecSubstracter2Config; }, {
        }},
        {"SpectralAnalysisConfig", [] { return new SpectralAnalysisConfig; }, {
            {"WindowGenerator", "WindowGeneratorConfig", true, true, true},
            {"CircularShift", "CircularShiftConfig", true, true, true},
            {"FFT", "FFTConfig", true, true, true},
            {"prHopSize", "int", false, false, true},
            {"prZeroPadding", "int", false, false, true},
            {"prSamplingRate", "int", false, false, true},
            {"prFFTSize", "int", false, false, true},
        }},
        {"SpectralPeak", [] { return new SpectralPeak; }, {
            {"Scale", "EScale", true, false, true},
            {"Freq", "TData", false, false, true},
            {"Mag", "TData", false, false, true},
            {"BinPos", "TData", false, false, false},
            {"Phase", "TData", false, false, false},
            {"BinWidth", "int", false, false, false},
        }},
        {"SpectralPeakArray", [] { return new SpectralPeakArray; }, {
            {"Scale", "EScale", true, false, true},
            {"MagBuffer", "DataArray", true, false, true},
            {"FreqBuffer", "DataArray", true, false, true},
            {"PhaseBuffer", "DataArray", true, false, true},
            {"BinPosBuffer", "DataArray", true, false, true},
            {"BinWidthBuffer", "DataArray", true, false, true},
            {"IndexArray", "IndexArray", true, false, false},
            {"MinimizeResizes", "bool", false, false, true},
        }},
        {"SpectralPeakDetectConfig", [] { return new SpectralPeakDetectConfig; }, {
            {"MaxPeaks", "TSize", false, false, true},
            {"MagThreshold", "TData", false, false, true},
            {"MaxFreq", "TData", false, false, true},
        }},
        {"SpectralSynthesisConfig", [] { return new SpectralSynthesisConfig; }, {
            {"AnalWindowGenerator", "WindowGeneratorConfig", true, true, true},
            {"SynthWindowGenerator", "WindowGeneratorConfig", true, true, true},
            {"CircularShift", "CircularShiftConfig", true, true, true},
            {"IFFT", "IFFTConfig", true, true, true},
            {"prZeroPadding", "int", false, false, true},
            {"prSamplingRate", "int", false, false, true},
            {"Residual", "bool", false, false, true},
        }},
        {"Spectrum", [] { return new Spectrum; }, {
            {"Scale", "EScale", true, false, true},
            {"SpectralRange", "TData", false, false, true},
            {"prSize", "int", false, false, true},
            {"prBPFSize", "int", false, false, false},
            {"MagBuffer", "DataArray", true, false, true},
            {"PhaseBuffer", "DataArray", true, false, true},
            {"ComplexArray", "Array<Complex>", true, false, false},
            {"PolarArray", "Array<Polar>", true, false, false},
            {"MagBPF", "BPF", true, false, false},
            {"PhaseBPF", "BPF", true, false, false},
        }},
        {"SpectrumConfig", [] { return new SpectrumConfig; }, {
            {"Scale", "EScale", true, false, true},
            {"SpectralRange", "TData", false, false, true},
            {"Size", "int", false, false, true},
            {"Type", "SpecTypeFlags", true, false, true},
            {"BPFSize", "int", false, false, false},
        }},
        {"SynthSineSpectrumConfig", [] { return new SynthSineSpectrumConfig; }, {
            {"SpectrumSize", "TSize", false, false, true},
            {"SamplingRate", "TData", false, false, true},
            {"ZeroPadding", "TData", false, false, true},
        }},
        {"TopLevelProcessingConfig", [] { return new TopLevelProcessingConfig; }, {
        }},
        {"WindowGeneratorConfig", [] { return new WindowGeneratorConfig; }, {
            {"Type", "EWindowType", true, false, true},
            {"Size", "TSize", false, false, true},
            {"MaxSize", "TSize", false, false, true},
            {"UseTable", "bool", false, false, true},
            {"Normalize", "EWindowNormalize", true, false, true},
            {"Invert", "bool", false, false, true},
        }},
    };
    // clang-format on
}
