/*
 * Tracks, per thread, which skin files are being built inside one another and how much work they
 * may still do. The constructor and destructor push and pop scopes on a linked chain that starts
 * at t_innermost. IsOpen and FileNesting walk that chain outwards, while TakeWork goes straight to
 * the outermost scope, whose counters the whole build shares.
 */
#include "uiframework/core/markup/skin_build_scope.h"

#include <windows.h>

#include <cstdio>

#include "uiframework/core/base/framework_log.h"
#include "uiframework/core/base/text_conversion.h"

namespace SkinUI {

namespace {

// The innermost open scope of this thread.
thread_local CSkinBuildScope* t_innermost = nullptr;

}  // namespace

CSkinBuildScope::CSkinBuildScope(const wchar_t* key)
    : m_key(key),
      m_pOuter(t_innermost),
      m_pOutermost(t_innermost != nullptr ? t_innermost->m_pOutermost : this),
      m_nLeft{kMaxControls, kMaxIncludedFiles, kMaxStyleExpansions},
      m_bReported{false, false, false} {
    // Comes after the initialisers, which still need the previous innermost scope as their outer
    // one.
    t_innermost = this;
}

// Correct only when scopes close in the reverse order of opening, as locals on the stack do.
CSkinBuildScope::~CSkinBuildScope() { t_innermost = m_pOuter; }

bool CSkinBuildScope::IsOpen(const wchar_t* key) {
    if (key == nullptr || *key == 0) return false;
    for (const CSkinBuildScope* scope = t_innermost; scope != nullptr; scope = scope->m_pOuter) {
        // Scopes opened for the budget alone have an empty key and are passed over.
        if (!scope->m_key.IsEmpty() && scope->m_key.CompareNoCase(key) == 0) return true;
    }
    return false;
}

int CSkinBuildScope::FileNesting() {
    int nesting = 0;
    for (const CSkinBuildScope* scope = t_innermost; scope != nullptr; scope = scope->m_pOuter) {
        if (!scope->m_key.IsEmpty()) ++nesting;
    }
    return nesting;
}

bool CSkinBuildScope::TakeWork(Work work, const wchar_t* what) {
    if (t_innermost == nullptr) return true;
    CSkinBuildScope* outermost = t_innermost->m_pOutermost;
    if (outermost->m_nLeft[work] > 0) {
        --outermost->m_nLeft[work];
        return true;
    }
    // One log line per kind of work and outermost scope; a large skin would otherwise log each
    // refused control.
    if (!outermost->m_bReported[work]) {
        outermost->m_bReported[work] = true;
        static const char* const kWhat[kWorkKinds] = {"makes more than %d controls", "includes more than %d files",
                                                      "expands more than %d styles"};
        static const int kBound[kWorkKinds] = {kMaxControls, kMaxIncludedFiles, kMaxStyleExpansions};
        char refusal[64];
        snprintf(refusal, sizeof(refusal), kWhat[work], kBound[work]);
        FrameworkLog::Write(g_frameworkLog, 1, "[ERROR] %d - CDialogBuilder %s refused: the skin %s",
                            static_cast<int>(::GetCurrentThreadId()), WideToAnsi(what).c_str(), refusal);
    }
    return false;
}

}  // namespace SkinUI
