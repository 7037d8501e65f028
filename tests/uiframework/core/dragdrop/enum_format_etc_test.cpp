/*
 * Checks the enumerator that lists a data object's formats, whose Next, Skip, Reset and Clone all
 * work on one cursor. Enumerator sets one up over text, DIB and file list, in that order, and
 * holds its reference. Peek reads the cursor through a clone, so a test can see where a call left
 * it. The cursor carries over from call to call, so the order within a test matters.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include "uiframework/core/dragdrop/enum_format_etc.h"

using SkinUI::CEnumFormatEtc;

namespace {

FORMATETC EnumFormat(CLIPFORMAT cf) { return {cf, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// Three formats; the enumerator's copy of the first drops its device record.
struct Enumerator {
    // Gives the first format a device pointer, so that a null ptd coming out of Next shows it was
    // dropped and not merely never set.
    DVTARGETDEVICE device = {sizeof(DVTARGETDEVICE)};
    FORMATETC formats[3] = {{CF_TEXT, &device, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, EnumFormat(CF_DIB), EnumFormat(CF_HDROP)};
    // Must be declared after formats: members are initialised in that order, and Create is handed
    // the array.
    CEnumFormatEtc* e = CEnumFormatEtc::Create(formats, 3);
    Enumerator() { e->AddRef(); }
    ~Enumerator() { e->Release(); }
    // The format the cursor stands on, without moving it for good.
    CLIPFORMAT Peek() {
        IEnumFORMATETC* copy = nullptr;
        FORMATETC out = {};
        // 0 stands for no format, either because the clone failed or because the cursor is at the
        // end.
        if (e->Clone(&copy) != S_OK) return 0;
        const HRESULT hr = copy->Next(1, &out, nullptr);
        copy->Release();
        return hr == S_OK ? out.cfFormat : 0;
    }
};

}  // namespace

// The steps share one enumerator. The first three must leave the cursor where it is, which the
// fourth proves by getting CF_TEXT; the fifth asks for 4 and gets the 2 that are left, and the
// sixth finds none.
TEST(EnumFormatEtcTest, NextCopiesFromTheCursorAndRefusesWhatItCannotCount) {
    Enumerator en;
    struct Step {
        ULONG count;
        bool array, fetched;
        HRESULT hr;
        ULONG expectFetched;
        CLIPFORMAT first;  // of what was copied
    } steps[] = {
        {0, true, true, S_FALSE, 0, 0},             // nothing asked
        {1, false, true, S_FALSE, 0, 0},            // no array
        {2, true, false, S_FALSE, 0, 0},            // several without fetched
        {1, true, false, S_OK, 1, CF_TEXT},         // one without fetched
        {4, true, true, S_FALSE, 2, CF_DIB},        // fewer left than asked
        {1, true, true, S_FALSE, 0, 0},             // at the end
    };
    for (const Step& s : steps) {
        FORMATETC out[4] = {};
        // No step can fetch 99, so a refused call passes only if it writes 0 here.
        ULONG fetched = 99;
        EXPECT_EQ(s.hr, en.e->Next(s.count, s.array ? out : nullptr, s.fetched ? &fetched : nullptr)) << s.count;
        if (s.fetched) {
            EXPECT_EQ(s.expectFetched, fetched);
        }
        EXPECT_EQ(s.first, out[0].cfFormat);
        EXPECT_EQ(nullptr, out[0].ptd);
    }
    EXPECT_EQ(S_OK, en.e->Reset());
    FORMATETC all[3] = {};
    ULONG fetched = 0;
    EXPECT_EQ(S_OK, en.e->Next(3, all, &fetched));
    EXPECT_EQ(3u, fetched);
    EXPECT_EQ(CF_HDROP, all[2].cfFormat);
}

// A skip works only if a format is left to stand on. With 3 remaining Skip(3) fails and Skip(1)
// works; with the 2 then remaining Skip(2) fails. Next, by contrast, may run to the end.
TEST(EnumFormatEtcTest, SkipReachingTheEndFailsAndLeavesTheCursor) {
    Enumerator en;
    EXPECT_EQ(S_FALSE, en.e->Skip(3));  // exactly the remaining count
    EXPECT_EQ(CF_TEXT, en.Peek());
    EXPECT_EQ(S_OK, en.e->Skip(1));
    EXPECT_EQ(S_FALSE, en.e->Skip(2));  // exactly the remaining count again
    EXPECT_EQ(S_FALSE, en.e->Skip(5));
    EXPECT_EQ(CF_DIB, en.Peek());
    EXPECT_EQ(S_OK, en.e->Skip(1));
    EXPECT_EQ(CF_HDROP, en.Peek());
}

TEST(EnumFormatEtcTest, CloneKeepsTheCursorAndMovesOnItsOwn) {
    Enumerator en;
    FORMATETC out = {};
    ASSERT_EQ(S_OK, en.e->Next(1, &out, nullptr));
    IEnumFORMATETC* clone = nullptr;
    ASSERT_EQ(S_OK, en.e->Clone(&clone));
    ASSERT_EQ(S_OK, clone->Next(1, &out, nullptr));
    EXPECT_EQ(CF_DIB, out.cfFormat);
    ASSERT_EQ(S_OK, clone->Next(1, &out, nullptr));
    EXPECT_EQ(CF_HDROP, out.cfFormat);
    EXPECT_EQ(CF_DIB, en.Peek());  // the original has not moved
    clone->Release();
    EXPECT_EQ(E_POINTER, en.e->Clone(nullptr));
}

TEST(EnumFormatEtcTest, AnswersItsOwnInterfacesOnly) {
    Enumerator en;
    void* object = nullptr;
    EXPECT_EQ(S_OK, en.e->QueryInterface(IID_IEnumFORMATETC, &object));
    EXPECT_EQ(static_cast<IEnumFORMATETC*>(en.e), object);
    // Gives back the reference QueryInterface added, so that the destructor's Release stays the
    // last.
    en.e->Release();
    EXPECT_EQ(S_OK, en.e->QueryInterface(IID_IUnknown, &object));
    en.e->Release();
    EXPECT_EQ(E_NOINTERFACE, en.e->QueryInterface(IID_IDataObject, &object));
    EXPECT_EQ(nullptr, object);
}
