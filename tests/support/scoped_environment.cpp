/*
 * The constructor reads the old value before it overwrites the variable, and the destructor passes
 * that copy, or null, to the same call.
 */
#include "tests/support/scoped_environment.h"

#include <windows.h>

namespace testsupport {

ScopedEnvironment::ScopedEnvironment(const wchar_t* name, const wchar_t* value) : m_name(name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size > 0) {
        m_previous.resize(size);
        // This length leaves out the terminator that size counted: "abc" gives 4, then 3.
        const DWORD length = GetEnvironmentVariableW(name, &m_previous[0], size);
        m_had = length > 0 && length < size;
        m_previous.resize(m_had ? length : 0);
    }
    SetEnvironmentVariableW(name, value);
}

ScopedEnvironment::~ScopedEnvironment() {
    SetEnvironmentVariableW(m_name.c_str(), m_had ? m_previous.c_str() : nullptr);
}

}  // namespace testsupport
