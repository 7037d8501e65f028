#pragma once
// OLE on this thread for the length of a scope: windows can be registered as
// drop targets and the shell's drag-image service can be created.
#include <windows.h>
#include <ole2.h>

namespace skinuitest {

class OleScope {
public:
    OleScope() : m_initialized(SUCCEEDED(OleInitialize(nullptr))) {}
    ~OleScope() {
        if (m_initialized) OleUninitialize();
    }
    OleScope(const OleScope&) = delete;
    OleScope& operator=(const OleScope&) = delete;
    bool IsInitialized() const { return m_initialized; }

private:
    bool m_initialized;
};

}  // namespace skinuitest
