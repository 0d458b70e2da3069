// The program-change worker in a process whose wall clock reads an hour ahead of the true time,
// as a worker sees it that read the clock just before the system stepped the clock back an hour:
// its retry after a busy section still comes a moment later, not an hour later. This program
// replaces the C library's clock_gettime for every caller in it, so it is a program of its own.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "plugin/ProgMsgQueue.h"
#include "plugin/ProgramChangeWorker.h"

namespace {

constexpr time_t kHour = 3600;
std::atomic<bool> g_wallClockAhead{false};

} // namespace

// The system's clocks as they are, the wall clock an hour ahead while the test asks for it.
extern "C" int clock_gettime(clockid_t clock, timespec* now) noexcept
{
    const long result = syscall(SYS_clock_gettime, clock, now);
    if (result == 0 && clock == CLOCK_REALTIME && g_wallClockAhead.load())
        now->tv_sec += kHour;
    return static_cast<int>(result);
}

namespace {

// The worker's server: the section is taken at its first turn (a host call is inside), free at
// every later one, where it applies the change at the head of the ring.
class CBusyOnceServer : public CProgramChangeWorker::IServer
{
public:
    explicit CBusyOnceServer(CProgMsgQueue& ring) : mRing(ring) { }

    CProgramChangeWorker::EServe ServeProgramFromWorker() override
    {
        if (mTurns.fetch_add(1) == 0) {
            mBusyTurns.fetch_add(1);
            return CProgramChangeWorker::EServe::Busy;
        }
        int32_t part = 0;
        int32_t program = 0;
        if (!mRing.Pop(part, program))
            return CProgramChangeWorker::EServe::LeftToOthers;
        mApplied.store(program);
        return CProgramChangeWorker::EServe::Applied;
    }

    int BusyTurns() const { return mBusyTurns.load(); }
    int Applied() const { return mApplied.load(); }

private:
    CProgMsgQueue& mRing;
    std::atomic<int> mTurns{0};
    std::atomic<int> mBusyTurns{0};
    std::atomic<int> mApplied{-1};
};

} // namespace

// A change that found the section taken is applied once the section is free, whatever the wall
// clock says: with the worker's wait measured against the wall clock, the retry here waited an
// hour.
TEST(WorkerRetryAfterClockStep, ChangeIsAppliedWhenTheSectionIsFreeAgain)
{
    constexpr int32_t kProgram = 20;
    CProgMsgQueue ring;
    CBusyOnceServer server(ring);
    ASSERT_EQ(ring.Push(0, kProgram), CProgMsgQueue::EPush::Queued);

    g_wallClockAhead.store(true);
    {
        CProgramChangeWorker worker(ring, server);
        // The worker finds the queued change at its start: its first turn finds the section
        // taken, its retry applies the change.
        worker.Start();
        ASSERT_TRUE(worker.IsRunning());
        // Generous for a loaded machine; the retry is due a few milliseconds after the first
        // turn. The monotonic clock the test waits on is not shifted.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (server.Applied() != kProgram && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        worker.Stop();
    }
    g_wallClockAhead.store(false);

    EXPECT_EQ(server.BusyTurns(), 1);
    EXPECT_EQ(server.Applied(), kProgram) << "the retry after the busy section never came";
    EXPECT_TRUE(ring.IsEmpty());
}
