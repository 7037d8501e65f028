#pragma once
// One installer per product and mode: a named semaphore that lives as long
// as the holder. The companion ("fork") instance has a name of its own, so
// it runs beside the installer that started it.
#include <windows.h>

#include <string>

// ProductName + "_ixo", with "_fork" in the companion instance.
std::wstring InstanceSemaphoreName(const std::wstring& productName, bool fork);

class CSingleInstance {
public:
    enum Result {
        kFirst,           // this process holds the name now
        kAlreadyRunning,  // another process holds it
        kUnchecked,       // the semaphore could not be made; nothing is held
    };

    CSingleInstance() = default;
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // Makes the semaphore of the name. When another process has it, the
    // running installer's window (class "IXO", title productName) is brought
    // to the front, except in the companion instance, which stays unseen.
    Result Acquire(const std::wstring& productName, bool fork);
    // Closes the semaphore (also done by the destructor).
    void Release();

private:
    HANDLE m_semaphore = nullptr;
};
