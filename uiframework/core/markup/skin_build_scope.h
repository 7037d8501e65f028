#pragma once
// CSkinBuildScope: what is being built from skin files on this thread right
// now. A builder's Create, an Include and a child layout that fills itself
// each open a scope for their file for as long as they build; the scopes
// chain outwards on the thread's stack. An Include or a child layout whose
// file is already open further out would build itself without end, so the
// chain is asked first. The outermost scope holds the budgets of what
// everything built inside it may make (controls) and read (included files),
// so that counts that multiply through nested files stay bounded. Scopes live on the
// stack of the thread that builds; nothing is shared between threads.
#include "uiframework/core/base/ui_string.h"

namespace SkinUI {

class CSkinBuildScope {
public:
    // Skin files open inside one another on one thread at most.
    enum { kMaxFileNesting = 8 };
    // What everything inside one outermost scope may make, read and expand.
    // The installer's largest window has a few hundred controls, a handful
    // of included files, and a style or two per control.
    enum { kMaxControls = 5000, kMaxIncludedFiles = 256, kMaxStyleExpansions = 20000 };
    enum Work { kControl, kIncludedFile, kStyleExpansion, kWorkKinds };

    // Opens a scope for the file known by key (a name, a resource id as
    // "#n", or a skin text); a null or empty key opens one for the budget
    // alone, which a scope further out already provides.
    explicit CSkinBuildScope(const wchar_t* key);
    ~CSkinBuildScope();
    CSkinBuildScope(const CSkinBuildScope&) = delete;
    CSkinBuildScope& operator=(const CSkinBuildScope&) = delete;

    // True when a scope of this key (letter case ignored) is open on this thread.
    static bool IsOpen(const wchar_t* key);
    // How many scopes with a key are open on this thread.
    static int FileNesting();
    // Takes one from the outermost scope's budget of that work; false once it
    // is spent (the first refusal is logged, naming what). Without an open
    // scope nothing is counted and the answer is true.
    static bool TakeWork(Work work, const wchar_t* what);

private:
    CUIString m_key;
    CSkinBuildScope* m_pOuter;
    CSkinBuildScope* m_pOutermost;
    // Of the outermost scope: the work left of each kind, and whether a
    // refusal of it was logged.
    int m_nLeft[kWorkKinds];
    bool m_bReported[kWorkKinds];
};

}  // namespace SkinUI
