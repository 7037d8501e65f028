/*
 * Lets one process per product and mode run by testing whether a named semaphore already exists;
 * the code never waits on its count, so the open handle in m_semaphore alone marks the running
 * instance.
 */
#include "app/startup/single_instance.h"

#include "foundation/log/simple_log.h"
#include "foundation/system/instance_activation.h"
#include "foundation/system/text_convert.h"

std::wstring InstanceSemaphoreName(const std::wstring& productName, bool fork) {
    return productName + L"_ixo" + (fork ? L"_fork" : L"");
}

CSingleInstance::~CSingleInstance() { Release(); }

CSingleInstance::Result CSingleInstance::Acquire(const std::wstring& productName, bool fork) {
    // Without this, a second call would find this object's own semaphore and return
    // kAlreadyRunning.
    Release();
    const std::wstring name = InstanceSemaphoreName(productName, fork);
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 1, name.c_str());
    // Read before anything else can change it: an existing name still yields a valid handle, so
    // only this code tells.
    const DWORD error = GetLastError();
    // A holder running under another security context makes the name
    // unopenable for us: that is a running instance too.
    if (error == ERROR_ALREADY_EXISTS || (semaphore == nullptr && error == ERROR_ACCESS_DENIED)) {
        // Kept open, this handle would hold the name after its owner exits.
        if (semaphore != nullptr) CloseHandle(semaphore);
        if (g_simpleLog) g_simpleLog->Write(LOG_WARN, "[WARN] Already exist PreInstance.");
        if (!fork) ActivatePreviousInstance(productName);
        return kAlreadyRunning;
    }
    if (semaphore == nullptr) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] CreateSemaphore failed, name=[%s], err=[%lu].",
                               UnicodeToAnsi(name).c_str(), error);
        }
        return kUnchecked;
    }
    m_semaphore = semaphore;
    return kFirst;
}

void CSingleInstance::Release() {
    if (m_semaphore != nullptr) {
        CloseHandle(m_semaphore);
        m_semaphore = nullptr;
    }
}
