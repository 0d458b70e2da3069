// The part of an instance's work that one thread at a time does.
#include "plugin/UserInterfaceSection.h"

#include <thread>

namespace {
// One per thread: its address tells the threads apart.
thread_local const char t_threadToken = 0;
thread_local uint32_t t_waits = 0;
} // namespace

const void* CUserInterfaceSection::ThisThread()
{
    return &t_threadToken;
}

uint32_t CUserInterfaceSection::WaitsOnThisThread()
{
    return t_waits;
}

bool CUserInterfaceSection::IsHeldByThisThread() const
{
    return mOwner.load(std::memory_order_acquire) == ThisThread();
}

bool CUserInterfaceSection::Enter()
{
    if (IsHeldByThisThread()) {
        ++mDepth;
        return false;
    }
    if (!mMutex.try_lock()) {
        ++t_waits;
        mMutex.lock();
    }
    TakeOver();
    return true;
}

bool CUserInterfaceSection::TryEnter(bool& outermost)
{
    outermost = false;
    if (IsHeldByThisThread()) {
        ++mDepth;
        return true;
    }
    if (!mMutex.try_lock())
        return false;
    TakeOver();
    outermost = true;
    return true;
}

void CUserInterfaceSection::TakeOver()
{
    mOwner.store(ThisThread(), std::memory_order_release);
    mDepth = 1;
    mInside.store(1, std::memory_order_seq_cst);
    // A program access begun before it could see the flag is a handful of stores and one
    // conversion: wait it out. Accesses begun from now on see the flag and keep away.
    while (mLightInside.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
}

bool CUserInterfaceSection::Leave()
{
    if (--mDepth > 0)
        return false;
    mInside.store(0, std::memory_order_seq_cst);
    mOwner.store(nullptr, std::memory_order_release);
    mMutex.unlock();
    return true;
}

bool CUserInterfaceSection::TryEnterLight()
{
    uint8_t expected = 0;
    if (!mLightInside.compare_exchange_strong(expected, 1, std::memory_order_seq_cst))
        return false;
    if (mInside.load(std::memory_order_seq_cst) == 0)
        return true;
    mLightInside.store(0, std::memory_order_seq_cst);
    return false;
}

void CUserInterfaceSection::LeaveLight()
{
    mLightInside.store(0, std::memory_order_seq_cst);
}
