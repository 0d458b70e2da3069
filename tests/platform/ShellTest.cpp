// Starting programs detached, with arguments passed as they are, never through a shell line.
#include "platform/Shell.h"

#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace {

// Runs argv detached with a pipe at descriptor 9 and returns everything written to it until
// every copy of the write end is closed (the program has finished).
std::string SpawnAndCollect(const std::vector<std::string>& argv, bool& started)
{
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0)
        return "pipe failed";
    // Descriptor 9 (the highest a POSIX shell redirects) is borrowed and given back.
    const int saved = ::fcntl(9, F_GETFD) == -1 ? -1 : ::fcntl(9, F_DUPFD_CLOEXEC, 10);
    ::dup2(p[1], 9); // inherited by the program (dup2 clears close-on-exec)
    ::close(p[1]);
    started = platform::SpawnDetached(argv);
    ::close(9);
    if (saved >= 0) {
        ::dup2(saved, 9);
        ::close(saved);
    }
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = ::read(p[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    ::close(p[0]);
    return out;
}

} // namespace

// Quotes, semicolons, $() and spaces in an argument reach the program unchanged.
TEST(Shell, ArgumentsArePassedLiterally)
{
    const std::string tricky = "a b;echo injected $(echo x) `id` 'q\" > /tmp/x";
    bool started = false;
    const std::string got =
        SpawnAndCollect({"sh", "-c", "printf '%s' \"$1\" >&9", "sh", tricky}, started);
    EXPECT_TRUE(started);
    EXPECT_EQ(got, tricky);
}

// Programs that cannot run, and an empty argument vector, report false.
TEST(Shell, MissingProgramReportsFailure)
{
    EXPECT_FALSE(platform::SpawnDetached({}));
    EXPECT_FALSE(platform::SpawnDetached({"tessaran-no-such-program-xyz"}));
    EXPECT_FALSE(platform::SpawnDetached({"/nonexistent/program"}));
    EXPECT_FALSE(platform::SpawnDetached({"/etc/hostname"})); // not executable
    EXPECT_TRUE(platform::SpawnDetached({"true"}));
}

// An installed handler replaces the xdg-open launch and sees the target unchanged.
TEST(Shell, HandlerReplacesLaunch)
{
    RecordingShell shell;
    shell.succeeds = false;
    EXPECT_FALSE(platform::OpenWithAssociatedProgram("/a b/Manual.pdf"));
    shell.succeeds = true;
    EXPECT_TRUE(platform::OpenWithAssociatedProgram("https://x.example/?a=1&b=2"));
    EXPECT_EQ(shell.targets,
              (std::vector<std::string>{"/a b/Manual.pdf", "https://x.example/?a=1&b=2"}));
}
