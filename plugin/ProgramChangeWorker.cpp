// The worker thread that applies MIDI program changes while no idle call does.
#include "plugin/ProgramChangeWorker.h"

#include <cerrno>
#include <ctime>
#include <system_error>

#include "plugin/ProgMsgQueue.h"

namespace {
std::atomic<int> g_liveThreads{0};
} // namespace

CProgramChangeWorker::CProgramChangeWorker(const CProgMsgQueue& ring, IServer& server)
    : mRing(ring), mServer(server)
{
    sem_init(&mSignal, 0, 0);
}

CProgramChangeWorker::~CProgramChangeWorker()
{
    Stop();
    sem_destroy(&mSignal);
}

int CProgramChangeWorker::LiveThreads()
{
    return g_liveThreads.load(std::memory_order_acquire);
}

void CProgramChangeWorker::Wake()
{
    // sem_post only increments a counter and wakes a sleeper: it never waits.
    sem_post(&mSignal);
}

void CProgramChangeWorker::Start()
{
    if (mThread.joinable())
        return;
    mStopRequested.store(false, std::memory_order_release);
    {
        const std::lock_guard<std::mutex> guard(mStartMutex);
        mStarted = false;
    }
    // Counted before the thread exists and uncounted as its last step, so a joined worker is
    // never counted.
    g_liveThreads.fetch_add(1, std::memory_order_acq_rel);
    try {
        mThread = std::thread([this] {
            {
                const std::lock_guard<std::mutex> guard(mStartMutex);
                mStarted = true;
            }
            mStartSignal.notify_all();
            Run();
            g_liveThreads.fetch_sub(1, std::memory_order_acq_rel);
        });
    } catch (const std::system_error&) {
        g_liveThreads.fetch_sub(1, std::memory_order_acq_rel);
        return;
    }
    // What the system does to start a thread (the sanitizers allocate for it) is over before
    // the host's open call returns, never inside a later stretch of audio work.
    std::unique_lock<std::mutex> guard(mStartMutex);
    mStartSignal.wait(guard, [this] { return mStarted; });
    mServing.store(true, std::memory_order_release);
    // Changes queued while no thread ran wait in the ring: look at them now.
    if (!mRing.IsEmpty())
        Wake();
}

void CProgramChangeWorker::Stop()
{
    if (!mThread.joinable())
        return;
    mServing.store(false, std::memory_order_release);
    mStopRequested.store(true, std::memory_order_release);
    Wake();
    mThread.join();
}

bool CProgramChangeWorker::Sleep(bool retry)
{
    for (;;) {
        int result = 0;
        if (retry) {
            // Measured on the monotonic clock: a step of the wall clock (the time set by hand or
            // by a time service) would stretch a deadline on it by as much as the step.
            timespec until{};
            clock_gettime(CLOCK_MONOTONIC, &until);
            until.tv_nsec += static_cast<long>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(kRetryPeriod).count());
            until.tv_sec += until.tv_nsec / 1000000000L;
            until.tv_nsec %= 1000000000L;
            result = sem_clockwait(&mSignal, CLOCK_MONOTONIC, &until);
        } else {
            result = sem_wait(&mSignal);
        }
        // A signal handler of the host's may interrupt the wait: wait on.
        if (result != 0 && errno == EINTR)
            continue;
        return !mStopRequested.load(std::memory_order_acquire);
    }
}

void CProgramChangeWorker::Run()
{
    bool retry = false;
    while (Sleep(retry)) {
        mWakes.fetch_add(1, std::memory_order_acq_rel);
        retry = false;
        // Serve while changes wait and the server takes them; between two changes the section
        // is let go, so host calls waiting for it come in, and a stop ends a burst early.
        while (!mRing.IsEmpty() && !mStopRequested.load(std::memory_order_acquire)) {
            const EServe served = mServer.ServeProgramFromWorker();
            if (served == EServe::Applied)
                continue;
            retry = served == EServe::Busy;
            break;
        }
    }
}
