// The thread that applies an instance's MIDI program changes when no idle call does: hosts such
// as Ardour never send effIdle, and with the editor closed the program-change ring would wait
// until the editor opens, so a MIDI track's program changes played the old program.
//
// Threads: Start and Stop come from the host's user-interface thread (the plug-in's open and
// close calls) or the instance's destructor. The worker thread looks at the ring every
// kPollPeriod without taking anything (the audio thread only pushes into it, lock-free, and is
// never woken or waited for). When the ring holds entries it asks the server to apply one; the
// server enters the instance's user-interface section first, without waiting for it, so a
// change never runs at the same time as a host call, a parameter call or an editor tick, and
// Stop may be called from inside that section and still joins at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class CProgMsgQueue;

class CProgramChangeWorker
{
public:
    // What the worker serves: called on the worker thread while the ring holds entries. True when
    // a change was applied (the worker looks again at once); false when the server could not
    // enter its user-interface section or leaves the ring to another caller (then the worker
    // waits for its next period).
    class IServer
    {
    public:
        virtual bool ServeProgramFromWorker() = 0;

    protected:
        ~IServer() = default;
    };

    // Short against a host block (512 frames last 11.6 ms at 44.1 kHz), so a change sounds
    // within a block or two; long enough that an idle instance costs next to nothing.
    static constexpr std::chrono::milliseconds kPollPeriod{4};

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

    // Worker threads of the process whose work has not ended (tests: an instance leaves none
    // behind once it is closed).
    static int LiveThreads();

private:
    void Run();
    // Waits one period; false when asked to stop.
    bool WaitPeriod();
    bool StopRequested();

    const CProgMsgQueue& mRing;
    IServer& mServer;
    std::thread mThread;
    std::mutex mStopMutex;
    std::condition_variable mStopSignal;
    bool mStopRequested = false; // guarded by mStopMutex
    bool mStarted = false;       // guarded by mStopMutex
};
