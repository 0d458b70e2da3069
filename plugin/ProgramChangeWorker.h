// The thread that applies an instance's MIDI program changes when no idle call does: hosts such
// as Ardour never send effIdle, and with the editor closed the program-change ring would wait
// until the editor opens, so a MIDI track's program changes played the old program.
//
// Threads: Start and Stop come from the host's user-interface thread (the plug-in's open and
// close calls) or the instance's destructor. The worker thread sleeps until it is woken: by the
// audio thread when it has queued a change (Wake posts a semaphore, which never blocks), or by
// the plug-in when whatever kept a change waiting has ended; an instance with nothing to apply
// costs nothing. Woken, it asks the server to apply the changes in the ring one by one; the server
// enters the instance's user-interface section first, without waiting for it, so a change never
// runs at the same time as a host call, a parameter call or an editor tick, and Stop may be
// called from inside that section and still joins at once. When the section was taken the worker
// tries again kRetryPeriod later.
#pragma once

#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class CProgMsgQueue;

class CProgramChangeWorker
{
public:
    // What the server made of the worker's turn.
    enum class EServe
    {
        // A change was applied: the worker looks again at once.
        Applied,
        // The section was taken: the worker tries again kRetryPeriod later.
        Busy,
        // Another caller serves the ring for now (inside the host's program bracket, whose end
        // decides): the worker sleeps until it is woken.
        LeftToOthers
    };

    // What the worker serves: called on the worker thread while the ring holds entries.
    class IServer
    {
    public:
        virtual EServe ServeProgramFromWorker() = 0;

    protected:
        ~IServer() = default;
    };

    // A host call in the section ends within a few milliseconds.
    static constexpr std::chrono::milliseconds kRetryPeriod{2};

    CProgramChangeWorker(const CProgMsgQueue& ring, IServer& server);
    // Stops and joins the thread when it still runs.
    ~CProgramChangeWorker();

    CProgramChangeWorker(const CProgramChangeWorker&) = delete;
    CProgramChangeWorker& operator=(const CProgramChangeWorker&) = delete;

    // Starts the thread unless it runs, and returns once it runs. When the system refuses a
    // thread, none runs: program changes then wait for the host's idle calls or the editor, as
    // without a worker.
    void Start();
    // Asks the thread to end and joins it; nothing when none runs. Changes still in the ring
    // stay there.
    void Stop();
    bool IsRunning() const { return mThread.joinable(); }
    // Any thread: whether a started thread serves the ring (false once a stop began).
    bool IsServing() const { return mServing.load(std::memory_order_acquire); }

    // Any thread, the audio thread included: a change was queued, or what kept one waiting has
    // ended. Never blocks, allocates or locks.
    void Wake();
    // How often the thread woke since it was built (tests: an idle instance's worker sleeps).
    uint32_t Wakes() const { return mWakes.load(std::memory_order_acquire); }

    // Worker threads of the process whose work has not ended (tests: an instance leaves none
    // behind once it is closed).
    static int LiveThreads();

private:
    void Run();
    // Sleeps until woken (or, with retry, at most kRetryPeriod); false when asked to stop.
    bool Sleep(bool retry);

    const CProgMsgQueue& mRing;
    IServer& mServer;
    std::thread mThread;
    sem_t mSignal;
    std::atomic<bool> mStopRequested{false};
    std::atomic<bool> mServing{false};
    std::atomic<uint32_t> mWakes{0};
    std::mutex mStartMutex;
    std::condition_variable mStartSignal;
    bool mStarted = false; // guarded by mStartMutex
};
