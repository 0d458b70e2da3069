// The process's FFTW plans of the analysis, by length.
#include "analysis/FftwPlans.h"

#include "engine/FFT.h"

#include <map>
#include <mutex>

fftwf_plan CFftwPlans::RealForward(int n)
{
    if (n < 2)
        return nullptr;
    const std::lock_guard<std::mutex> lock(FftwPlannerMutex());
    // Kept for the process's life and never destroyed: a plan may be asked for until exit.
    static auto& plans = *new std::map<int, fftwf_plan>;
    const auto found = plans.find(n);
    if (found != plans.end())
        return found->second;
    float* in = fftwf_alloc_real(static_cast<std::size_t>(n));
    fftwf_complex* out = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    fftwf_plan plan = nullptr;
    if (in != nullptr && out != nullptr)
        plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    fftwf_free(in);
    fftwf_free(out);
    if (plan != nullptr)
        plans.emplace(n, plan);
    return plan;
}

fftw_plan CFftwPlans::RealForwardDouble(int n)
{
    if (n < 2)
        return nullptr;
    const std::lock_guard<std::mutex> lock(FftwPlannerMutex());
    static auto& plans = *new std::map<int, fftw_plan>;
    const auto found = plans.find(n);
    if (found != plans.end())
        return found->second;
    double* in = fftw_alloc_real(static_cast<std::size_t>(n));
    fftw_complex* out = fftw_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    fftw_plan plan = nullptr;
    if (in != nullptr && out != nullptr)
        plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    fftw_free(in);
    fftw_free(out);
    if (plan != nullptr)
        plans.emplace(n, plan);
    return plan;
}
