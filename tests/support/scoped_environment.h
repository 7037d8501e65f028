#pragma once
// An environment variable of this process set (or removed) for the life of
// the object; the previous value, or its absence, returns afterwards.
#include <string>

namespace testsupport {

class ScopedEnvironment {
public:
    // A null value removes the variable.
    ScopedEnvironment(const wchar_t* name, const wchar_t* value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::wstring m_name;
    std::wstring m_previous;
    bool m_had = false;
};

}  // namespace testsupport
