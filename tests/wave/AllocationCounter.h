// Counts every allocation of the test program through operator new, so a test can prove that a
// call made none.
#pragma once

namespace wavetest {
long AllocationCount();
}
