// The worker thread that applies MIDI program changes while no idle call does.
#include "plugin/ProgramChangeWorker.h"

#include <atomic>
#include <system_error>

#include "plugin/ProgMsgQueue.h"

namespace {
std::atomic<int> g_liveThreads{0};
} // namespace

CProgramChangeWorker::CProgramChangeWorker(const CProgMsgQueue& ring, IServer& server)
    : mRing(ring), mServer(server)
{ }

CProgramChangeWorker::~CProgramChangeWorker()
{
    Stop();
}

int CProgramChangeWorker::LiveThreads()
{
    return g_liveThreads.load(std::memory_order_acquire);
}

void CProgramChangeWorker::Start()
{
    if (mThread.joinable())
        return;
    {
        const std::lock_guard<std::mutex> guard(mStopMutex);
        mStopRequested = false;
        mStarted = false;
    }
    // Counted before the thread exists and uncounted as its last step, so a joined worker is
    // never counted.
    g_liveThreads.fetch_add(1, std::memory_order_acq_rel);
    try {
        mThread = std::thread([this] {
            {
                const std::lock_guard<std::mutex> guard(mStopMutex);
                mStarted = true;
            }
            mStopSignal.notify_all();
            Run();
            g_liveThreads.fetch_sub(1, std::memory_order_acq_rel);
        });
    } catch (const std::system_error&) {
        g_liveThreads.fetch_sub(1, std::memory_order_acq_rel);
        return;
    }
    // What the system does to start a thread (the sanitizers allocate for it) is over before
    // the host's open call returns, never inside a later stretch of audio work.
    std::unique_lock<std::mutex> guard(mStopMutex);
    mStopSignal.wait(guard, [this] { return mStarted; });
}

void CProgramChangeWorker::Stop()
{
    if (!mThread.joinable())
        return;
    {
        const std::lock_guard<std::mutex> guard(mStopMutex);
        mStopRequested = true;
    }
    mStopSignal.notify_all();
    mThread.join();
}

bool CProgramChangeWorker::WaitPeriod()
{
    std::unique_lock<std::mutex> guard(mStopMutex);
    return !mStopSignal.wait_for(guard, kPollPeriod, [this] { return mStopRequested; });
}

bool CProgramChangeWorker::StopRequested()
{
    const std::lock_guard<std::mutex> guard(mStopMutex);
    return mStopRequested;
}

void CProgramChangeWorker::Run()
{
    while (WaitPeriod()) {
        // Serve while changes wait and the server takes them; between two changes the lock is
        // let go, so host calls waiting for it come in, and a stop ends a burst early.
        while (!mRing.IsEmpty() && !StopRequested()) {
            if (!mServer.ServeProgramFromWorker())
                break;
        }
    }
}
