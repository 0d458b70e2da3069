// FFTW plans of the forward real transforms the analysis runs, made once per length for the
// whole process and kept to its end.
//
// Each plan is made in estimate mode on arrays from FFTW's allocator and is executed on other
// arrays from that allocator (fftwf_execute_dft_r2c, fftw_execute_dft_r2c), which share their
// alignment. Measuring plans cost 0.36 to 0.63 s a length here, more than a whole analysis of a
// short sound, for at most a third less time a transform. User-interface thread only: plans are
// made under the process's FFTW planner lock; executing one needs no lock.
#pragma once

#include <fftw3.h>

class CFftwPlans
{
public:
    // Real-to-complex plans of n samples into n/2 + 1 bins, single and double precision; null
    // for n below 2 or when FFTW cannot plan it.
    static fftwf_plan RealForward(int n);
    static fftw_plan RealForwardDouble(int n);
};
