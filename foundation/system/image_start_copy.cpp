/*
 * Copies the writable sections of an image into one heap block, and does so for the program itself
 * from a TLS callback before its own code runs. The callback fills g_programAtStart, which
 * ProgramImageAtStart then hands out.
 */
#include "foundation/system/image_start_copy.h"

#include <cstring>

#include "foundation/system/image_layout.h"

namespace {

// Zero-initialised, so that nothing the runtime does later overwrites it.
ImageCopy g_programAtStart;

void NTAPI CopyProgramImageAtStart(PVOID module, DWORD reason, PVOID)
{
    // The loader also calls this for threads and at process exit, when the sections have long
    // changed; only the first copy counts.
    if (reason != DLL_PROCESS_ATTACH || g_programAtStart.taken) return;
    CopyWritableSections(static_cast<const unsigned char*>(module), &g_programAtStart);
}

}  // namespace

// The loader calls the callbacks listed between the runtime's markers
// .CRT$XLA and .CRT$XLZ in name order: "B" comes before the runtime's own
// (.CRT$XLC), which already writes to the program's data.
extern "C" {
// A const at namespace scope is otherwise local to its file; this declaration gives it external
// linkage.
extern const PIMAGE_TLS_CALLBACK ixo_copy_image_at_start;
__attribute__((used, section(".CRT$XLB"))) const PIMAGE_TLS_CALLBACK ixo_copy_image_at_start =
    CopyProgramImageAtStart;
}

bool CopyWritableSections(const unsigned char* base, ImageCopy* copy)
{
    // Overwrites the fields without freeing, so a copy still in use must go through FreeImageCopy
    // first.
    copy->sections = nullptr;
    copy->count = 0;
    copy->taken = false;
    const IMAGE_NT_HEADERS* nt = ImageHeaders(base);
    if (!nt) return false;
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
    const WORD sectionCount = nt->FileHeader.NumberOfSections;

    DWORD count = 0;
    SIZE_T bytes = 0;
    for (WORD i = 0; i < sectionCount; ++i) {
        if (!(sections[i].Characteristics & IMAGE_SCN_MEM_WRITE)) continue;
        ++count;
        bytes += SectionFileSize(sections[i]);
    }
    const SIZE_T tableSize = count * sizeof(SectionCopy);
    // The table and the bytes share this block; the extra byte keeps the size above zero when no
    // section is writable.
    void* block = HeapAlloc(GetProcessHeap(), 0, tableSize + bytes + 1);
    if (!block) return false;

    SectionCopy* table = static_cast<SectionCopy*>(block);
    unsigned char* data = static_cast<unsigned char*>(block) + tableSize;
    DWORD n = 0;
    for (WORD i = 0; i < sectionCount; ++i) {
        if (!(sections[i].Characteristics & IMAGE_SCN_MEM_WRITE)) continue;
        const DWORD size = SectionFileSize(sections[i]);
        std::memcpy(data, base + sections[i].VirtualAddress, size);
        table[n].rva = sections[i].VirtualAddress;
        table[n].size = size;
        table[n].bytes = data;
        data += size;
        ++n;
    }
    copy->sections = table;
    copy->count = count;
    copy->taken = true;
    return true;
}

void FreeImageCopy(ImageCopy* copy)
{
    // The table starts the block, so this frees the copied bytes too.
    if (copy->sections) HeapFree(GetProcessHeap(), 0, const_cast<SectionCopy*>(copy->sections));
    copy->sections = nullptr;
    copy->count = 0;
    copy->taken = false;
}

const ImageCopy& ProgramImageAtStart() { return g_programAtStart; }
