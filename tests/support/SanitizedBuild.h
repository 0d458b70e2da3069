// Whether this test build runs under AddressSanitizer, where every sample costs many times more:
// tests that render long signals shorten them there.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
