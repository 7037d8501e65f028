/*
 * Checks the OLE data object that carries dragged data: which formats it admits to, how it copies
 * media out, whose memory it keeps, and what goes when its last reference does. Media flow in
 * through SetData and out through GetData, and whoever ends up owning one passes it to
 * ReleaseStgMedium. TextAndBitmap supplies an object already filled, while the later tests fill
 * their own so that they can vary the ownership flag. For file media a malloc spy follows task
 * memory from allocation to free, so it has to be registered before the first name is allocated.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/support/test_paths.h"
#include "uiframework/core/dragdrop/data_object.h"

using SkinUI::CIDataObject;

namespace {

FORMATETC Format(CLIPFORMAT cf, DWORD tymed, DWORD aspect = DVASPECT_CONTENT) {
    return {cf, nullptr, aspect, -1, tymed};
}

// The block is movable, so its handle is not an address and must be locked for the copy. The size
// counts the terminating zero, which TextOf needs to find the end: "dropped" takes 8 bytes. The
// caller owns the block.
HGLOBAL GlobalText(const char* text) {
    const size_t size = strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    memcpy(GlobalLock(block), text, size);
    GlobalUnlock(block);
    return block;
}

// Reads up to the first zero byte, so the block must hold a terminated string. The text is copied
// out before the unlock, and the block stays with its owner.
std::string TextOf(HGLOBAL block) {
    std::string text(static_cast<const char*>(GlobalLock(block)));
    GlobalUnlock(block);
    return text;
}

// A data object holding text in global memory and a bitmap.
struct TextAndBitmap {
    CIDataObject* data = new CIDataObject(nullptr);
    TextAndBitmap() {
        // A new object counts no references yet. This one makes the destructor's Release the last,
        // which ends the object.
        data->AddRef();
        FORMATETC text = Format(CF_TEXT, TYMED_HGLOBAL), bitmap = Format(CF_BITMAP, TYMED_GDI);
        STGMEDIUM textMedium = {TYMED_HGLOBAL}, bitmapMedium = {TYMED_GDI};
        textMedium.hGlobal = GlobalText("dropped");
        bitmapMedium.hBitmap = CreateBitmap(3, 2, 1, 32, nullptr);
        // TRUE gives the medium away, so nothing here releases it. The order of the two calls
        // matters to the QueryGetData test, where the bitmap has to be the last stored format.
        EXPECT_EQ(S_OK, data->SetData(&text, &textMedium, TRUE));
        EXPECT_EQ(S_OK, data->SetData(&bitmap, &bitmapMedium, TRUE));
    }
    ~TextAndBitmap() { data->Release(); }
};

// Watches the task allocator: blocks handed out while it is registered must
// come back exactly once. A second free of a block is counted and not passed
// on, so the test reports it instead of corrupting the heap.
class TaskMemoryWatch final : public IMallocSpy {
public:
    // COM takes one malloc spy at a time. If registration fails the result is remembered, so that
    // the destructor does not revoke a spy that is not this one.
    TaskMemoryWatch() { m_registered = CoRegisterMallocSpy(this) == S_OK; }
    ~TaskMemoryWatch() {
        if (m_registered) CoRevokeMallocSpy();
    }
    bool IsRegistered() const { return m_registered; }
    // Blocks allocated under the watch and not freed yet; above 0 at the end means a leak.
    size_t Live() const { return m_live.size(); }
    int BadFrees() const { return m_badFrees; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        *object = riid == IID_IUnknown || riid == IID_IMallocSpy ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    // The counts are constants because the spy lives on the test's stack: its scope ends it, not
    // its last reference.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T bytes) override { return bytes; }
    // A failed allocation arrives as null and is not recorded. The block is returned unchanged,
    // since PreAlloc asked for no extra room.
    void* STDMETHODCALLTYPE PostAlloc(void* block) override {
        if (block) m_live.insert(block);
        return block;
    }
    // erase gives 1 for a block on record and 0 for any other, so the first free passes through
    // and a repeat is counted; the null returned then leaves nothing to free. A block allocated
    // before the watch began is not on record either and would count as a bad free.
    void* STDMETHODCALLTYPE PreFree(void* block, BOOL) override {
        if (!block || m_live.erase(block)) return block;
        ++m_badFrees;
        return nullptr;
    }
    void STDMETHODCALLTYPE PostFree(BOOL) override {}
    SIZE_T STDMETHODCALLTYPE PreRealloc(void* block, SIZE_T bytes, void** newBlock, BOOL) override {
        *newBlock = block;
        return bytes;
    }
    void* STDMETHODCALLTYPE PostRealloc(void* block, BOOL) override { return block; }
    void* STDMETHODCALLTYPE PreGetSize(void* block, BOOL) override { return block; }
    SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T bytes, BOOL) override { return bytes; }
    void* STDMETHODCALLTYPE PreDidAlloc(void* block, BOOL) override { return block; }
    int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int actual) override { return actual; }
    void STDMETHODCALLTYPE PreHeapMinimize() override {}
    void STDMETHODCALLTYPE PostHeapMinimize() override {}

private:
    bool m_registered;
    std::set<void*> m_live;
    int m_badFrees = 0;
};

// The name must come from CoTaskMemAlloc, because ReleaseStgMedium frees a file medium's name with
// the task allocator, and because the spy sees only that allocator. The extra character is for the
// final zero from c_str(): a name of 9 characters takes 20 bytes.
LPOLESTR TaskString(const std::wstring& text) {
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    LPOLESTR copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    memcpy(copy, text.c_str(), bytes);
    return copy;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

// The error that comes back shows how far the best check got. CF_DIB in global memory passes the
// medium check against the text and fails on the format, but the bitmap, judged last, fails on the
// medium, so DV_E_TYMED is returned. CF_DIB as TYMED_GDI fails on the text's medium, then passes
// the bitmap's and fails on its format, so DV_E_CLIPFORMAT is returned.
TEST(DataObjectTest, QueryGetDataJudgesAspectThenMediumThenClipboardFormat) {
    TextAndBitmap filled;
    CIDataObject* empty = new CIDataObject(nullptr);
    empty->AddRef();
    struct Case {
        CIDataObject* data;
        FORMATETC format;
        HRESULT hr;
    } cases[] = {
        {filled.data, Format(CF_TEXT, TYMED_HGLOBAL), S_OK},
        {filled.data, Format(CF_BITMAP, TYMED_GDI | TYMED_HGLOBAL), S_OK},
        {filled.data, Format(CF_TEXT, TYMED_HGLOBAL, DVASPECT_ICON), DV_E_DVASPECT},
        {empty, Format(CF_TEXT, TYMED_HGLOBAL), DV_E_TYMED},
        // The verdict on the last stored format (the bitmap) is returned.
        {filled.data, Format(CF_DIB, TYMED_HGLOBAL), DV_E_TYMED},
        {filled.data, Format(CF_DIB, TYMED_GDI), DV_E_CLIPFORMAT},
        {filled.data, Format(CF_TEXT, TYMED_ENHMF), DV_E_TYMED},
    };
    for (Case& c : cases) EXPECT_EQ(c.hr, c.data->QueryGetData(&c.format)) << c.format.cfFormat;
    EXPECT_EQ(E_INVALIDARG, filled.data->QueryGetData(nullptr));
    empty->Release();
}

TEST(DataObjectTest, GetDataHandsOutCopiesOfTheMatchingMedium) {
    TextAndBitmap filled;
    // tymed is a bit mask, so a receiver may name several media it can take. One bit shared with
    // the stored medium is enough, and the answer carries the medium really used.
    FORMATETC text = Format(CF_TEXT, TYMED_HGLOBAL | TYMED_ISTREAM);
    STGMEDIUM first = {}, second = {};
    ASSERT_EQ(S_OK, filled.data->GetData(&text, &first));
    ASSERT_EQ(S_OK, filled.data->GetData(&text, &second));
    EXPECT_EQ(DWORD(TYMED_HGLOBAL), first.tymed);
    EXPECT_NE(first.hGlobal, second.hGlobal);
    EXPECT_EQ(nullptr, first.pUnkForRelease);  // the copy is the receiver's
    EXPECT_EQ("dropped", TextOf(first.hGlobal));
    // Released before the second copy is read: if the two shared a block, its text would be gone
    // by then.
    ReleaseStgMedium(&first);
    EXPECT_EQ("dropped", TextOf(second.hGlobal));
    ReleaseStgMedium(&second);

    FORMATETC bitmap = Format(CF_BITMAP, TYMED_GDI);
    STGMEDIUM copy = {};
    ASSERT_EQ(S_OK, filled.data->GetData(&bitmap, &copy));
    BITMAP info = {};
    // GetObjectW fails on a handle that is not a live GDI object, so this has to hold before the
    // width means anything.
    ASSERT_TRUE(GetObjectW(copy.hBitmap, sizeof(info), &info));
    EXPECT_EQ(3, info.bmWidth);
    ReleaseStgMedium(&copy);

    struct Refused {
        FORMATETC format;
    } refused[] = {{Format(CF_TEXT, TYMED_HGLOBAL, DVASPECT_ICON)}, {Format(CF_DIB, TYMED_HGLOBAL)},
                   {Format(CF_TEXT, TYMED_GDI)}};
    // Unlike QueryGetData, GetData gives one code for every mismatch. CF_TEXT as TYMED_GDI is the
    // telling case: its format fits the stored text and its medium the stored bitmap, but a single
    // entry has to fit in both.
    for (Refused& r : refused) {
        STGMEDIUM medium = {TYMED_HGLOBAL};
        // A made-up handle, so that the null check below proves the medium was cleared. Left in
        // place, it could be released by a receiver that never got any data.
        medium.hGlobal = reinterpret_cast<HGLOBAL>(1);
        EXPECT_EQ(DV_E_FORMATETC, filled.data->GetData(&r.format, &medium));
        EXPECT_EQ(nullptr, medium.hGlobal);
    }
    EXPECT_EQ(E_INVALIDARG, filled.data->GetData(nullptr, &copy));
    EXPECT_EQ(E_INVALIDARG, filled.data->GetData(&text, nullptr));
}

TEST(DataObjectTest, SetDataCopiesWhatItMayNotKeepAndTheRestAnswersFixedCodes) {
    CIDataObject* data = new CIDataObject(nullptr);
    data->AddRef();
    FORMATETC text = Format(CF_TEXT, TYMED_HGLOBAL);
    STGMEDIUM mine = {TYMED_HGLOBAL};
    mine.hGlobal = GlobalText("kept by the caller");
    // Refused calls must store nothing, and the enumeration below finds just the two formats set
    // successfully. The medium also stays usable, as it is passed again two lines on.
    EXPECT_EQ(E_INVALIDARG, data->SetData(nullptr, &mine, FALSE));
    EXPECT_EQ(E_INVALIDARG, data->SetData(&text, nullptr, FALSE));
    EXPECT_EQ(S_OK, data->SetData(&text, &mine, FALSE));
    FORMATETC dib = Format(CF_DIB, TYMED_HGLOBAL);
    STGMEDIUM given = {TYMED_HGLOBAL};
    given.hGlobal = GlobalText("taken over");
    EXPECT_EQ(S_OK, data->SetData(&dib, &given, TRUE));

    IEnumFORMATETC* formats = nullptr;
    EXPECT_EQ(E_POINTER, data->EnumFormatEtc(DATADIR_GET, nullptr));
    EXPECT_EQ(E_NOTIMPL, data->EnumFormatEtc(DATADIR_SET, &formats));
    EXPECT_EQ(nullptr, formats);
    ASSERT_EQ(S_OK, data->EnumFormatEtc(DATADIR_GET, &formats));
    FORMATETC listed[3] = {};
    ULONG fetched = 0;
    // Asks for one more than is stored, so S_FALSE with a count of 2 shows that there is no third.
    // The formats are listed in the order they were set.
    EXPECT_EQ(S_FALSE, formats->Next(3, listed, &fetched));
    ASSERT_EQ(2u, fetched);
    EXPECT_EQ(CF_TEXT, listed[0].cfFormat);
    EXPECT_EQ(CF_DIB, listed[1].cfFormat);
    formats->Release();

    STGMEDIUM medium = {};
    FORMATETC canonical = {};
    DWORD connection = 0;
    EXPECT_EQ(E_NOTIMPL, data->GetDataHere(&text, &medium));
    EXPECT_EQ(DATA_S_SAMEFORMATETC, data->GetCanonicalFormatEtc(&text, &canonical));
    EXPECT_EQ(E_INVALIDARG, data->GetCanonicalFormatEtc(&text, nullptr));
    EXPECT_EQ(OLE_E_ADVISENOTSUPPORTED, data->DAdvise(&text, 0, nullptr, &connection));
    EXPECT_EQ(E_NOTIMPL, data->DUnadvise(connection));
    IEnumSTATDATA* advises = nullptr;
    EXPECT_EQ(OLE_E_ADVISENOTSUPPORTED, data->EnumDAdvise(&advises));

    void* object = nullptr;
    EXPECT_EQ(E_NOINTERFACE, data->QueryInterface(IID_IDropTarget, &object));
    // Success adds a second reference, so the two calls of Release below return 1 and then 0, and
    // the latter ends the object.
    EXPECT_EQ(S_OK, data->QueryInterface(IID_IDataObject, &object));
    EXPECT_EQ(1u, data->Release());
    EXPECT_EQ(0u, data->Release());
    // The copy went with the object; the caller's own block is still whole.
    EXPECT_EQ("kept by the caller", TextOf(mine.hGlobal));
    ReleaseStgMedium(&mine);
}

TEST(DataObjectTest, FileMediaAreCopiedInTaskMemoryAndEachNameIsFreedOnce) {
    testsupport::ScratchDir dir;
    const std::wstring owned = dir.File(L"owned.tmp"), callers = dir.File(L"callers.tmp");
    ASSERT_TRUE(testsupport::WriteFileBytes(owned, "o") && testsupport::WriteFileBytes(callers, "c"));
    // Placed after the files are written and before the first TaskString, so that each name made
    // below is on record.
    TaskMemoryWatch watch;
    ASSERT_TRUE(watch.IsRegistered());
    {
        CIDataObject* data = new CIDataObject(nullptr);
        data->AddRef();
        FORMATETC file = Format(CF_HDROP, TYMED_FILE), other = Format(CF_TEXT, TYMED_FILE);
        STGMEDIUM given = {TYMED_FILE};
        given.lpszFileName = TaskString(owned);
        ASSERT_EQ(S_OK, data->SetData(&file, &given, TRUE));
        STGMEDIUM lent = {TYMED_FILE};
        lent.lpszFileName = TaskString(callers);
        ASSERT_EQ(S_OK, data->SetData(&other, &lent, FALSE));

        STGMEDIUM copies[2] = {};
        for (STGMEDIUM& copy : copies) {
            ASSERT_EQ(S_OK, data->GetData(&file, &copy));
            EXPECT_EQ(DWORD(TYMED_FILE), copy.tymed);
            // Only the pointer's value is compared. The name it points to has belonged to the
            // object since SetData.
            EXPECT_NE(given.lpszFileName, copy.lpszFileName);
            EXPECT_EQ(owned, copy.lpszFileName);
        }
        EXPECT_NE(copies[0].lpszFileName, copies[1].lpszFileName);
        for (STGMEDIUM& copy : copies) ReleaseStgMedium(&copy);
        EXPECT_TRUE(Exists(owned));  // a copy's release frees its name only

        // Reaching 0 shows that the copies, now released, left no reference behind on the object.
        EXPECT_EQ(0u, data->Release());
        EXPECT_FALSE(Exists(owned));   // the medium given to keep went with the object
        EXPECT_TRUE(Exists(callers));  // the lent one is still the caller's
        EXPECT_EQ(callers, lent.lpszFileName);
        // The lent name is freed here because the watch counts it too; it has to go before the
        // totals are taken.
        ReleaseStgMedium(&lent);
    }
    // Both totals are needed: a name never freed leaves Live above 0, while one freed twice raises
    // BadFrees and leaves Live at 0.
    EXPECT_EQ(0u, watch.Live());
    EXPECT_EQ(0, watch.BadFrees());
}
