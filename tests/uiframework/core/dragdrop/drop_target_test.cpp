/*
 * Checks the receiving side of a drag by calling the IDropTarget methods in the order OLE does:
 * DragEnter, DragOver, then DragLeave or Drop. RecordingTarget notes the formats that reach
 * OnDrop, and OneFormatData plays the source, with a medium whose release is counted. The effect
 * travels both ways, in as what the source allows and out as what the target chose, so a test must
 * set it again wherever the input matters. OleScope gives the thread OLE where the drag-image
 * helper is expected to appear.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include <thread>
#include <vector>

#include "tests/uiframework/core/dragdrop/ole_scope.h"
#include "uiframework/core/dragdrop/drop_target.h"

using SkinUI::CIDropTarget;
using skinuitest::OleScope;

namespace {

FORMATETC DropFormat(CLIPFORMAT cf, DWORD tymed, DWORD aspect = DVASPECT_CONTENT) {
    return {cf, nullptr, aspect, -1, tymed};
}

// The formats a paint manager accepts, in its order.
const FORMATETC kAccepted[] = {DropFormat(CF_BITMAP, TYMED_GDI), DropFormat(CF_DIB, TYMED_HGLOBAL),
                               DropFormat(CF_HDROP, TYMED_HGLOBAL), DropFormat(CF_ENHMETAFILE, TYMED_ENHMF)};

class RecordingTarget : public CIDropTarget {
public:
    RecordingTarget() {
        for (const FORMATETC& format : kAccepted) AddSupportedFormat(format);
    }
    // Only the format is noted. The medium is left alone, because the tests expect it to be
    // released without help from OnDrop.
    bool OnDrop(FORMATETC* format, STGMEDIUM&, DWORD*) override {
        drops.push_back(format->cfFormat);
        return true;
    }
    std::vector<CLIPFORMAT> drops;
};

// The release object of the media handed out below: while a medium is out,
// it holds one reference; ReleaseStgMedium gives it back.
class ReleaseCounter final : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        *object = riid == IID_IUnknown ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    // Signed, and read directly by the tests: 1 while a medium is out, 0 once it is back, above 0
    // after a leak and -1 after one release too many.
    LONG refs = 0;
};

// Data offering exactly one format, with an empty medium carrying the counter.
class OneFormatData final : public IDataObject {
public:
    explicit OneFormatData(const FORMATETC& offered) : m_offered(offered) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        *object = riid == IID_IUnknown || riid == IID_IDataObject ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    // Constant, because the object is a local of the test and must not be deleted by a count.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
        *medium = STGMEDIUM();
        medium->tymed = m_offered.tymed;
        // With a release object set, ReleaseStgMedium calls its Release and leaves a handle alone,
        // which is why the medium can stay empty. The AddRef below is the reference that call
        // gives back.
        medium->pUnkForRelease = &counter;
        counter.AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* f) override {
        // Format and aspect must be equal, while the medium needs only one bit in common. A DIB
        // offered as TYMED_ISTREAM therefore does not answer a request for TYMED_HGLOBAL.
        const bool offered = f->cfFormat == m_offered.cfFormat && (f->tymed & m_offered.tymed) &&
                             f->dwAspect == m_offered.dwAspect;
        return offered ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

    ReleaseCounter counter;

private:
    FORMATETC m_offered;
};

const POINTL kPoint = {10, 10};

}  // namespace

// Without modifiers the target takes copy, then move, then link, whichever is offered first in
// that order. Ctrl asks for a copy, Shift for a move and both for a link, and there is no falling
// back: move and link on offer give a move with no key held, but nothing with Ctrl.
TEST(DropTargetTest, EffectFollowsTheModifiersAndWhatTheSourceOffers) {
    OleScope ole;
    RecordingTarget target;
    EXPECT_FALSE(target.HasDragImageHelper());  // made by the first drag, told of every step below
    OneFormatData data(DropFormat(CF_DIB, TYMED_HGLOBAL));
    const DWORD C = DROPEFFECT_COPY, M = DROPEFFECT_MOVE, L = DROPEFFECT_LINK, N = DROPEFFECT_NONE;
    struct Case {
        DWORD keys, offered, effect;
    } cases[] = {
        {0, C | M | L, C},
        {0, M | L, M},
        {0, L, L},
        {0, N, N},
        {MK_LBUTTON, M | C, C},  // buttons are no modifiers
        {MK_CONTROL, C | M, C},
        {MK_CONTROL, M | L, N},
        {MK_SHIFT, C | M, M},
        {MK_SHIFT, C, N},
        {MK_CONTROL | MK_SHIFT, C | L, L},
        {MK_CONTROL | MK_SHIFT, C, N},
    };
    for (const Case& c : cases) {
        DWORD effect = c.offered;
        EXPECT_EQ(S_OK, target.DragEnter(&data, c.keys, kPoint, &effect));
        EXPECT_EQ(c.effect, effect) << "keys " << c.keys << " offered " << c.offered;
        // DragEnter has replaced the offer with its choice. Unless the offer is put back, DragOver
        // would choose from that one effect alone.
        effect = c.offered;
        EXPECT_EQ(S_OK, target.DragOver(c.keys, kPoint, &effect));
        EXPECT_EQ(c.effect, effect) << "keys " << c.keys << " offered " << c.offered;
        EXPECT_EQ(S_OK, target.DragLeave());
        // Checked after DragLeave, so the helper has to outlast the drag that made it.
        EXPECT_TRUE(target.HasDragImageHelper());
    }
    EXPECT_TRUE(target.drops.empty());
}

// Each offer misses the accepted list in one respect: text is not on it, the stream DIB and the
// global-memory bitmap come in the wrong medium, and the last DIB has the wrong aspect.
TEST(DropTargetTest, DataWithoutAnAcceptedFormatShowsNoDropAndNeverReachesOnDrop) {
    OleScope ole;
    const FORMATETC offers[] = {DropFormat(CF_TEXT, TYMED_HGLOBAL), DropFormat(CF_DIB, TYMED_ISTREAM),
                                DropFormat(CF_BITMAP, TYMED_HGLOBAL), DropFormat(CF_DIB, TYMED_HGLOBAL, DVASPECT_ICON)};
    for (const FORMATETC& offer : offers) {
        RecordingTarget target;
        OneFormatData data(offer);
        DWORD effect = DROPEFFECT_COPY;
        EXPECT_EQ(S_OK, target.DragEnter(&data, 0, kPoint, &effect));
        EXPECT_EQ(DWORD(DROPEFFECT_NONE), effect) << offer.cfFormat;
        effect = DROPEFFECT_COPY;
        EXPECT_EQ(S_OK, target.DragOver(0, kPoint, &effect));
        EXPECT_EQ(DWORD(DROPEFFECT_NONE), effect);
        effect = DROPEFFECT_COPY;
        // OLE ends a drag whose effect is none with DragLeave. Calling Drop all the same shows
        // that the target refuses by itself.
        EXPECT_EQ(S_OK, target.Drop(&data, 0, kPoint, &effect));
        EXPECT_EQ(DWORD(DROPEFFECT_NONE), effect);
        EXPECT_TRUE(target.drops.empty());
        EXPECT_EQ(0, data.counter.refs);
    }
}

TEST(DropTargetTest, EachAcceptedFormatReachesOnDropAndItsMediumIsReleased) {
    OleScope ole;
    for (const FORMATETC& offer : kAccepted) {
        RecordingTarget target;
        OneFormatData data(offer);
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        // An ASSERT, because Drop depends on the format found here; without it the checks below
        // would say nothing.
        ASSERT_EQ(S_OK, target.DragEnter(&data, 0, kPoint, &effect));
        EXPECT_EQ(DWORD(DROPEFFECT_COPY), effect);
        EXPECT_EQ(S_OK, target.Drop(&data, 0, kPoint, &effect));
        EXPECT_EQ(DWORD(DROPEFFECT_NONE), effect);  // the source never deletes what it gave
        EXPECT_EQ(std::vector<CLIPFORMAT>{offer.cfFormat}, target.drops);
        // GetData raised the count to 1, so 0 means that Drop released the medium exactly once
        // before returning.
        EXPECT_EQ(0, data.counter.refs) << offer.cfFormat;
        // The drag is over: a second drop has no format to take.
        effect = DROPEFFECT_COPY;
        EXPECT_EQ(S_OK, target.Drop(&data, 0, kPoint, &effect));
        EXPECT_EQ(1u, target.drops.size());
    }
}

TEST(DropTargetTest, DropsWorkWithoutTheDragImageService) {
    // A thread without COM cannot create the shell's service.
    bool hasHelper = true;
    std::vector<CLIPFORMAT> drops;
    // COM is set up per thread, so this one starts without it whatever the main thread has done.
    // The results are copied out and checked after the join, when the target is already gone.
    std::thread([&] {
        RecordingTarget target;
        OneFormatData data(DropFormat(CF_DIB, TYMED_HGLOBAL));
        DWORD effect = DROPEFFECT_COPY;
        target.DragEnter(&data, 0, kPoint, &effect);
        target.DragOver(0, kPoint, &effect);
        target.Drop(&data, 0, kPoint, &effect);
        hasHelper = target.HasDragImageHelper();
        drops = target.drops;
    }).join();
    EXPECT_FALSE(hasHelper);
    EXPECT_EQ(std::vector<CLIPFORMAT>{CF_DIB}, drops);
}

// The count starts at 0: AddRef makes it 1 and QueryInterface 2, and the three calls of Release
// return 1, 0 and 0. It must neither wrap below zero nor delete the target, which is a local here.
TEST(DropTargetTest, ReleaseOnlyCountsDownAndMissingArgumentsAreRefused) {
    RecordingTarget target;
    EXPECT_EQ(1u, target.AddRef());
    void* object = nullptr;
    EXPECT_EQ(S_OK, target.QueryInterface(IID_IDropTarget, &object));
    // The void pointer carries no type, so it must hold the exact address of the IDropTarget part,
    // which the cast supplies.
    EXPECT_EQ(static_cast<IDropTarget*>(&target), object);
    EXPECT_EQ(E_NOINTERFACE, target.QueryInterface(IID_IDataObject, &object));
    EXPECT_EQ(1u, target.Release());
    EXPECT_EQ(0u, target.Release());
    EXPECT_EQ(0u, target.Release());  // the object lives on inside its owner

    OneFormatData data(DropFormat(CF_DIB, TYMED_HGLOBAL));
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(E_INVALIDARG, target.DragEnter(nullptr, 0, kPoint, &effect));
    EXPECT_EQ(E_INVALIDARG, target.DragEnter(&data, 0, kPoint, nullptr));
    EXPECT_EQ(E_INVALIDARG, target.Drop(nullptr, 0, kPoint, &effect));
    EXPECT_TRUE(target.drops.empty());
}
