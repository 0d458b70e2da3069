// The process's FFTW plans of the analysis, by length.
#include "analysis/FftwPlans.h"

#include "engine/FFT.h"

#include <map>
#include <mutex>

namespace {
// The plan of one precision, made through that precision's FFTW functions (allocate the real and
// the complex array, plan, free) and kept in that precision's map.
template <class Plan, class Real, class Complex>
Plan RealForwardPlan(int n, Real* (*allocateReal)(std::size_t),
                     Complex* (*allocateComplex)(std::size_t),
                     Plan (*planReal)(int, Real*, Complex*, unsigned), void (*release)(void*))
{
    if (n < 2)
        return nullptr;
    const std::lock_guard<std::mutex> lock(FftwPlannerMutex());
    // Kept for the process's life and never destroyed: a plan may be asked for until exit.
    static auto& plans = *new std::map<int, Plan>;
    const auto found = plans.find(n);
    if (found != plans.end())
        return found->second;
    Real* in = allocateReal(static_cast<std::size_t>(n));
    Complex* out = allocateComplex(static_cast<std::size_t>(n / 2 + 1));
    Plan plan = nullptr;
    if (in != nullptr && out != nullptr)
        plan = planReal(n, in, out, FFTW_ESTIMATE);
    release(in);
    release(out);
    if (plan != nullptr)
        plans.emplace(n, plan);
    return plan;
}
} // namespace

fftwf_plan CFftwPlans::RealForward(int n)
{
    return RealForwardPlan(n, fftwf_alloc_real, fftwf_alloc_complex, fftwf_plan_dft_r2c_1d,
                           fftwf_free);
}

fftw_plan CFftwPlans::RealForwardDouble(int n)
{
    return RealForwardPlan(n, fftw_alloc_real, fftw_alloc_complex, fftw_plan_dft_r2c_1d, fftw_free);
}
