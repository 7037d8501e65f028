#pragma once
// Delegates and event sources. A delegate binds an object to one of its
// member functions taking one untyped argument and returning bool; an event
// source (CDelegateList) owns copies of its delegates and fires them in order.
// Controls carry five sources; the tree view subscribes to its nodes' ones.
//
// Member-function pointers stay typed: they cannot become untyped pointers
// on every compiler, and a delegate's equality compares object and member.
#include "uiframework/core/base/ui_ptr_array.h"

namespace SkinUI {

class CDelegateBase {
public:
    explicit CDelegateBase(void* object) : m_pObject(object) {}
    CDelegateBase(const CDelegateBase& other) : m_pObject(other.m_pObject) {}
    CDelegateBase& operator=(const CDelegateBase&) = delete;
    virtual ~CDelegateBase() {}
    // A heap copy of the concrete delegate.
    virtual CDelegateBase* Copy() const = 0;
    // Calls the function on the object with the argument.
    virtual bool Invoke(void* param) = 0;

    // True when both the object and the function are the same.
    bool Equals(const CDelegateBase& other) const {
        return m_pObject == other.m_pObject && SameFunction(other);
    }
    void* GetTarget() const { return m_pObject; }

protected:
    // True when other is a delegate of this very type holding the same member.
    virtual bool SameFunction(const CDelegateBase& other) const = 0;

private:
    void* m_pObject;
};

// A delegate on an object of type O whose handler is a member of T (O is T or
// derives from it).
template <class O, class T>
class CDelegate : public CDelegateBase {
public:
    typedef bool (T::*Fn)(void*);

    CDelegate(O* object, Fn function) : CDelegateBase(object), m_pFn(function) {}
    CDelegate(const CDelegate& other) : CDelegateBase(other), m_pFn(other.m_pFn) {}

    CDelegateBase* Copy() const override { return new CDelegate(*this); }
    bool Invoke(void* param) override {
        O* object = static_cast<O*>(GetTarget());
        return (object->*m_pFn)(param);
    }

protected:
    bool SameFunction(const CDelegateBase& other) const override {
        const CDelegate* same = dynamic_cast<const CDelegate*>(&other);
        return same && same->m_pFn == m_pFn;
    }

private:
    Fn m_pFn;
};

// An event source. Owns the delegates it holds.
class CDelegateList {
public:
    CDelegateList() {}
    ~CDelegateList();
    CDelegateList(const CDelegateList&) = delete;
    CDelegateList& operator=(const CDelegateList&) = delete;

    // Keeps a copy of the delegate unless an equal one is held already; the
    // caller keeps its own.
    void Add(const CDelegateBase& delegate);
    // Invokes the delegates in the order added; false at the first that
    // returns false (the rest are not called); true otherwise, also when empty.
    bool Fire(void* param);
    bool HasDelegates() const { return m_aDelegates.GetSize() > 0; }
    int GetCount() const { return m_aDelegates.GetSize(); }

private:
    CUIPtrArray m_aDelegates;
};

}  // namespace SkinUI
