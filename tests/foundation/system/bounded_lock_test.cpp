/*
 * Checks LockWithin, which tries to take a mutex within a time limit and tells whether it got it;
 * INFINITE waits without limit. A successful call leaves the mutex locked, so the tests unlock it
 * themselves. Holder keeps the mutex on a second thread, because a plain std::mutex must not be
 * locked again by its owner.
 */
#include "foundation/system/bounded_lock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

// Holds the lock on a thread of its own until told to let go.
class Holder {
public:
    explicit Holder(std::mutex& lock) : m_lock(lock) {
        m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_thread = std::thread([this, held] {
            std::lock_guard<std::mutex> guard(m_lock);
            SetEvent(held);
            WaitForSingleObject(m_release, INFINITE);
        });
        // The constructor returns once the thread has the lock, so a test can't overtake it.
        WaitForSingleObject(held, INFINITE);
        CloseHandle(held);
    }
    ~Holder() {
        Release();
        CloseHandle(m_release);
    }
    // May run twice, by hand and from the destructor: the event stays set, and joinable() is false
    // after the join.
    void Release() {
        SetEvent(m_release);
        if (m_thread.joinable()) m_thread.join();
    }

private:
    std::mutex& m_lock;
    HANDLE m_release;
    std::thread m_thread;
};

}  // namespace

TEST(LockWithin, TakesAFreeLockAndGivesUpOnOneThatStaysHeld) {
    std::mutex lock;
    ASSERT_TRUE(LockWithin(lock, 0));
    lock.unlock();
    {
        Holder holder(lock);
        EXPECT_FALSE(LockWithin(lock, 0));
        EXPECT_FALSE(LockWithin(lock, 50));
    }
    ASSERT_TRUE(LockWithin(lock, 50));
    lock.unlock();
}

TEST(LockWithin, WaitsForALockThatIsLetGoInTime) {
    std::mutex lock;
    Holder holder(lock);
    std::thread releaser([&holder] {
        Sleep(50);
        holder.Release();
    });
    // Far longer than the holder keeps it.
    EXPECT_TRUE(LockWithin(lock, 20000));
    lock.unlock();
    // Joined before holder is destroyed, so its two Release calls don't overlap.
    releaser.join();
    EXPECT_TRUE(LockWithin(lock, INFINITE));
    lock.unlock();
}

TEST(LockWithin, ARecursiveLockIsTakenAgainByItsOwner) {
    std::recursive_mutex lock;
    std::lock_guard<std::recursive_mutex> owner(lock);
    ASSERT_TRUE(LockWithin(lock, 0));
    lock.unlock();
}
