// Network of the sinusoidal-plus-residual analysis of one frame.
#include "analysis/SMSAnalysisCore.h"

#include "odsp/InControl.h"
#include "odsp/OutControl.h"
#include "odsp/SpectrumConfig.h"

#include <cstdio>

namespace ODSP {

namespace {

// Connects a child's out port to another child's in port, both found by name.
void Connect(Processing& from, const char* outName, Processing& to, const char* inName)
{
    // Both ports are looked up by name, and a name that finds no port leaves the link out without
    // any error, so the stage downstream simply receives no input.
    OutPortBase* out = from.GetOutPorts().Get(outName);
    InPortBase* in = to.GetInPorts().Get(inName);
    if (out && in)
        out->ConnectToIn(*in);
}

} // namespace

SMSAnalysisCore::SMSAnalysisCore()
{
    // Every stage is made a child of this composite before the links are made and the default
    // configuration is applied.
    for (Processing* child : std::initializer_list<Processing*>{
             &mSinAnalysis, &mResAnalysis, &mPeakDetect, &mFundDetect, &mSinTracking,
             &mSynthSineSpectrum, &mSubstracter})
        child->SetParent(this);
    // The sinusoidal branch's spectrum is read by the peak detection, which needs the phases
    // of the bins around its peaks only: it gets the transform's complex values, so the phase
    // of every one of its 8193 bins is not computed at every frame.
    SpecTypeFlags complexOnly;
    complexOnly.bMagPhase = false;
    complexOnly.bComplex = true;
    mSinAnalysis.SetOutputType(complexOnly);
    // The network is connected before the configuration, so the input sizes ConfigureChildren sets
    // are set on ports that are already linked.
    ConnectNetwork();
    Configure(SMSAnalysisConfig());
}

void SMSAnalysisCore::ConnectNetwork()
{
    // Both transforms' inputs are published under the one "Input Audio" publisher, so a single
    // stream feeds both; each reads it with its own window size.
    if (InPortBase* in = mSinAnalysis.GetInPorts().Get("Input"))
        mInputAudio.PublishPort(*in);
    if (InPortBase* in = mResAnalysis.GetInPorts().Get("Input"))
        mInputAudio.PublishPort(*in);

    Connect(mSinAnalysis, "Output", mPeakDetect, "Input spectrum");
    // The peak array goes to both the fundamental detection and the tracking, and the tracking
    // also receives the fundamental through the control link below.
    Connect(mPeakDetect, "Output spectral peak array", mFundDetect, "Input");
    Connect(mPeakDetect, "Output spectral peak array", mSinTracking, "Input");
    OutControl* fundOut = mFundDetect.GetOutControls().Get("Fund Freq Value");
    InControl* fundIn = mSinTracking.GetInControls().Get("Fund Freq Value");
    if (fundOut && fundIn)
        fundOut->AddLink(fundIn);
    Connect(mSinTracking, "Output", mSynthSineSpectrum, "Input");
    // Input 1 is the residual branch's transform and Input 2 the rendered sines, so the residual
    // is the transform with the tracked sines removed.
    Connect(mResAnalysis, "Output", mSubstracter, "Input 1");
    Connect(mSynthSineSpectrum, "Output", mSubstracter, "Input 2");

    const auto publish = [](auto& publisher, Processing& child, const char* name) {
        if (OutPortBase* out = child.GetOutPorts().Get(name))
            publisher.PublishOutPort(*out);
    };
    publish(mResBranchSpectrum, mResAnalysis, "Output");
    publish(mSinBranchSpectrum, mSinAnalysis, "Output");
    publish(mSinPeaks, mSinTracking, "Output");
    publish(mFundamental, mFundDetect, "Output");
    publish(mResidualSpectrum, mSubstracter, "Output");
}

bool SMSAnalysisCore::ConcreteConfigure(const ProcessingConfig& config)
{
    // The copy comes first because both ConfigureChildren and ConfigureData read mConfig.
    CopyConfigAs(config, mConfig);
    ConfigureChildren();
    ConfigureData();
    return true;
}

void SMSAnalysisCore::ConfigureChildren()
{
    mSinAnalysis.Configure(mConfig.GetSinSpectralAnalysis());
    mResAnalysis.Configure(mConfig.GetResSpectralAnalysis());
    mPeakDetect.Configure(mConfig.GetPeakDetect());
    mFundDetect.Configure(mConfig.GetFundFreqDetect());
    mSinTracking.Configure(mConfig.GetSinTracking());
    mSynthSineSpectrum.Configure(mConfig.GetSynthSineSpectrum());
    // The subtracter keeps its configuration; ConfigureData chooses its representations.

    const int hop = mConfig.GetHopSize();
    InPortBase& sinIn = mSinAnalysis.GetInput();
    // Each input takes one sample less than its window. With an odd 4097-sample sinusoidal window
    // that gives 4096, and a 513-sample residual window gives 512. Both inputs step by the same
    // hop, so the two transforms stay frame-aligned.
    sinIn.SetSize(mConfig.GetSinWindowSize() - 1);
    sinIn.SetHop(hop);
    InPortBase& resIn = mResAnalysis.GetInput();
    resIn.SetSize(mConfig.GetResWindowSize() - 1);
    resIn.SetHop(hop);
}

void SMSAnalysisCore::ConfigureData()
{
    const SpectralAnalysisConfig& res = mConfig.GetResSpectralAnalysis();
    // Half the sampling rate, for example 22050 for 44100.
    const auto range = static_cast<TData>(static_cast<double>(res.GetSamplingRate()) * 0.5);

    SpectrumConfig magPhaseConfig;
    // For example, a transform audio size of 512 gives 257 bins.
    magPhaseConfig.SetSize(res.GetFFT().GetAudioSize() / 2 + 1);
    magPhaseConfig.SetSpectralRange(range);
    Spectrum magPhase;
    magPhase.Configure(magPhaseConfig);

    SpectrumConfig complexConfig;
    SpecTypeFlags complexOnly;
    complexOnly.SetFlag(SpecTypeFlags::eMagPhase, false);
    complexOnly.SetFlag(SpecTypeFlags::eComplex, true);
    complexConfig.SetType(complexOnly);
    complexConfig.SetSize(magPhaseConfig.GetSize());
    complexConfig.SetSpectralRange(range);
    Spectrum complex;
    complex.Configure(complexConfig);

    // In complex mode all three spectra are complex. Otherwise the residual transform and the
    // result are magnitude and phase, while the rendered sines stay complex.
    if (mResidualInComplex)
        mSubstracter.SetProtocols(complex, complex, complex);
    else
        mSubstracter.SetProtocols(magPhase, complex, magPhase);
}

void SMSAnalysisCore::SetResidualInComplex(bool complex)
{
    mResidualInComplex = complex;
    SpecTypeFlags type; // magnitude and phase
    if (complex) {
        type.bMagPhase = false;
        type.bComplex = true;
    }
    // The residual transform's output and the subtracter's output change together, and
    // ConfigureData then re-sets the protocols so that they match.
    mResAnalysis.SetOutputType(type);
    mSubstracter.SetOutputType(type);
    ConfigureData();
}

bool SMSAnalysisCore::ConcreteStart()
{
    InPortBase& sinIn = mSinAnalysis.GetInput();
    if (OutPortBase* provider = sinIn.GetAttachedOutPort()) {
        // An odd provider size is replaced by the sinusoidal input's size, and the provider's hop
        // is set to that same size.
        if (provider->GetSize() % 2 != 0) {
            const TSize size = sinIn.GetSize();
            provider->SetSize(size);
            std::printf("SMSAnalysisCore::ConcreteStart() Alert!! setting size mSinSpec... : %d\n",
                        static_cast<int>(size));
            std::fflush(stdout);
            provider->SetHop(size);
        }
    }
    // The provider's readers are re-centred before the stages start.
    if (OutPortBase* provider = mInputAudio.GetAttachedOutPort())
        provider->CenterReaders();
    return ProcessingComposite::ConcreteStart();
}

bool SMSAnalysisCore::Do()
{
    // Both transforms are checked before anything runs, so a missing input leaves every stage
    // untouched and the two branches stay in step.
    if (!mSinAnalysis.CanProcess() || !mResAnalysis.CanProcess())
        return false;
    mSinAnalysis.Do();
    mResAnalysis.Do();
    mPeakDetect.Do();
    // The fundamental is detected before the tracking, which reads it through the control link;
    // the sines are rendered before the subtracter uses them.
    mFundDetect.Do();
    mSinTracking.Do();
    mSynthSineSpectrum.Do();
    mSubstracter.Do();
    return true;
}

} // namespace ODSP
