// vsthost: loads a VST 2.4 plug-in, prints what it declares or renders MIDI through it to WAV.
#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>

#include "host/HostCommand.h"

int main(int argc, char** argv)
{
    // Some plug-ins look for their settings under $HOME and fail without it.
    if (!std::getenv("HOME")) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
            setenv("HOME", pw->pw_dir, 0);
        }
    }
    // Past a file-size limit (ulimit -f) the system would end the host at the write; ignored, the
    // write fails instead, the old file stays and the host says which file it could not write.
    std::signal(SIGXFSZ, SIG_IGN);
    return HostMain(argc, argv, std::cout, std::cerr);
}
