// An Xvfb server for tests that need X: started on first use on a display number the server
// picks itself (-displayfd, so several test programs and developers run side by side), stopped
// when the test program ends. DISPLAY is set to it in this process, so in-process windows and
// child programs (build/vsthost) use it.
#pragma once

#include <string>

namespace XvfbServer {

// The display name (":N"); empty when Xvfb is not installed or did not start (the reason in
// why, when given).
const std::string& Display(std::string* why = nullptr);

} // namespace XvfbServer

// Skips the current test when there is no X server to run it on.
#define TESSARAN_REQUIRE_XVFB()                                                                    \
    do {                                                                                           \
        std::string xvfbWhy_;                                                                      \
        if (XvfbServer::Display(&xvfbWhy_).empty())                                                \
            GTEST_SKIP() << "no Xvfb: " << xvfbWhy_;                                               \
    } while (false)
