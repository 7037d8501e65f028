/*
 * Builds in memory what the loader would make of a file and compares that with the loaded image.
 * Both public functions wrap their input in a FileSource and go through HoldsLoadedImage. It first
 * proves the headers equal, which lets the image's own section table say where the file's sections
 * lie. The sections are then laid out by rva, the loader-written slots collected, the relocations
 * applied to the laid-out bytes, and the sections compared outside the slots. LoadedImage supplies
 * the other side of each comparison, and a failing step ends the check with a reason.
 */
#include "foundation/system/image_file_match.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/system/image_layout.h"

namespace {

// Import table entries, the preferred base and the cookie all have this width: 4 bytes in the
// 32-bit build, 8 in the 64-bit one.
const DWORD kPointer = sizeof(ULONG_PTR);

// Bytes the loader writes by itself, whatever the file holds there.
struct Slot {
    // Rvas of a half-open range: end is the first byte that is compared again.
    DWORD begin;
    DWORD end;
};

// Returns false in every case, so that a caller can report and give up in one statement. The
// arguments arrive as unsigned long long, so each format must use %llx or %llu.
bool Fail(std::string* reason, const char* format, unsigned long long a = 0, unsigned long long b = 0)
{
    char text[200];
    snprintf(text, sizeof(text), format, a, b);
    if (reason) *reason = text;
    return false;
}

// The 64-bit parameters keep the sums of two DWORDs from wrapping: rva 0xFFFFFFFC with size 8 ends
// at 0x100000004 and is refused, where 32 bits would give 4.
bool Within(unsigned long long rva, unsigned long long size, unsigned long long start, unsigned long long length)
{
    return rva >= start && rva + size <= start + length;
}

std::string SectionName(const IMAGE_SECTION_HEADER& section)
{
    // A name that fills all eight bytes has no terminating zero, hence the bounded length.
    const char* name = reinterpret_cast<const char*>(section.Name);
    return std::string(name, strnlen(name, IMAGE_SIZEOF_SHORT_NAME));
}

// The image as the loader left it: the writable sections as copied at the
// program's start, everything else as mapped.
class LoadedImage {
public:
    // Owns nothing: base, nt and atStart must outlive the object. nt should come from
    // ImageHeaders, since the section table is walked here without further checks.
    LoadedImage(const unsigned char* base, const IMAGE_NT_HEADERS* nt, const ImageCopy& atStart)
        : m_base(base), m_nt(nt), m_atStart(atStart)
    {
    }

    // size bytes at rva in one piece (the headers or one section), or null.
    const unsigned char* At(DWORD rva, DWORD size) const
    {
        if (Within(rva, size, 0, m_nt->OptionalHeader.SizeOfHeaders)) return m_base + rva;
        const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(m_nt);
        for (WORD i = 0; i < m_nt->FileHeader.NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER& section = sections[i];
            if (!(section.Characteristics & IMAGE_SCN_MEM_WRITE)) {
                // The whole size in memory counts here, including the part the loader filled with
                // zeros, because the section is read where it is mapped.
                const DWORD length = section.Misc.VirtualSize ? section.Misc.VirtualSize : section.SizeOfRawData;
                if (Within(rva, size, section.VirtualAddress, length)) return m_base + rva;
                continue;
            }
            // Only the part initialised from the file was copied. With a copy of 0x200 bytes at
            // rva 0x3000, 4 bytes at 0x3100 are found at copy.bytes + 0x100, but 4 bytes at 0x31FE
            // end at 0x3202 and yield null.
            for (DWORD k = 0; k < m_atStart.count; ++k) {
                const SectionCopy& copy = m_atStart.sections[k];
                if (copy.rva == section.VirtualAddress && Within(rva, size, copy.rva, copy.size))
                    return copy.bytes + (rva - copy.rva);
            }
        }
        // Also reached by a range that runs from one section into the next: the copies do not lie
        // at the distances the sections have in the image.
        return nullptr;
    }

    ULONG_PTR Pointer(const unsigned char* at) const
    {
        // Copied rather than dereferenced, as the bytes of a section copy need not be aligned for
        // a pointer.
        ULONG_PTR value = 0;
        std::memcpy(&value, at, kPointer);
        return value;
    }

    // The rva of a pointer into the image, as relocated by the loader.
    ULONG_PTR Rva(ULONG_PTR address) const { return address - reinterpret_cast<ULONG_PTR>(m_base); }

    const IMAGE_DATA_DIRECTORY& Directory(int index) const { return m_nt->OptionalHeader.DataDirectory[index]; }

private:
    const unsigned char* m_base;
    const IMAGE_NT_HEADERS* m_nt;
    const ImageCopy& m_atStart;
};

// Where the compared bytes come from: an open file or bytes read from one.
struct FileSource {
    // Read only when bytes is null.
    HANDLE file;
    const std::string* bytes;  // used when set
};

bool ReadAt(const FileSource& source, DWORD offset, unsigned char* to, DWORD size)
{
    if (source.bytes) {
        // The offset is tested first, so that the subtraction cannot wrap below zero.
        if (offset > source.bytes->size() || size > source.bytes->size() - offset) return false;
        std::memcpy(to, source.bytes->data() + offset, size);
        return true;
    }
    const HANDLE file = source.file;
    while (size > 0) {
        // The offset is given with each read, so the result does not depend on where the handle's
        // file pointer stands.
        OVERLAPPED at = {};
        at.Offset = offset;
        DWORD got = 0;
        // A short read is continued by the loop; a read of no bytes must fail, or the loop would
        // never end.
        if (!ReadFile(file, to, size, &got, &at) || got == 0) return false;
        offset += got;
        to += got;
        size -= got;
    }
    return true;
}

// The bound import addresses: the loader overwrites each with the function it
// found, by the image's own lookup table. In the file each must still be its
// lookup entry, so that nothing but that table decides what is bound there.
bool AddImportSlots(const LoadedImage& image, const std::vector<unsigned char>& file, std::vector<Slot>* slots,
                    std::string* reason)
{
    const IMAGE_DATA_DIRECTORY& directory = image.Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (!directory.VirtualAddress || !directory.Size) return true;
    // The walk ends at the closing descriptor, not at directory.Size. A table without one ends in
    // failure as soon as At finds no more bytes.
    for (DWORD at = directory.VirtualAddress;; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const unsigned char* bytes = image.At(at, sizeof(IMAGE_IMPORT_DESCRIPTOR));
        if (!bytes) return Fail(reason, "the import descriptor at rva 0x%llx is not in the image", at);
        IMAGE_IMPORT_DESCRIPTOR descriptor;
        std::memcpy(&descriptor, bytes, sizeof(descriptor));
        if (!descriptor.Name && !descriptor.FirstThunk) return true;
        // Without a lookup table the address table is the only list of imports, and the loader has
        // overwritten it in memory, so nothing is left to check the file against.
        if (!descriptor.OriginalFirstThunk)
            return Fail(reason, "the import descriptor at rva 0x%llx has no lookup table", at);
        // The two tables run in parallel. In a 32-bit image with the lookup table at 0x4800 and
        // FirstThunk 0x5000, entry 2 is read at 0x4808 and its slot is 0x5008 up to 0x500C.
        for (DWORD i = 0;; ++i) {
            const unsigned char* entry = image.At(descriptor.OriginalFirstThunk + i * kPointer, kPointer);
            if (!entry) return Fail(reason, "the import lookup table at rva 0x%llx runs out of the image",
                                    descriptor.OriginalFirstThunk);
            const ULONG_PTR lookup = image.Pointer(entry);
            if (!lookup) break;
            const DWORD slot = descriptor.FirstThunk + i * kPointer;
            if (!Within(slot, kPointer, 0, file.size()))
                return Fail(reason, "the import address at rva 0x%llx is not in the image", slot);
            ULONG_PTR inFile = 0;
            // The file side is the laid-out copy, indexed by rva; the lookup entry comes from the
            // image.
            std::memcpy(&inFile, &file[slot], kPointer);
            if (inFile != lookup)
                return Fail(reason, "the import address at rva 0x%llx is 0x%llx in the file, not its lookup entry",
                            slot, inFile);
            slots->push_back({slot, slot + kPointer});
        }
    }
}

// The TLS index and the security cookie: written by the loader at start.
bool AddLoaderSlots(const LoadedImage& image, std::vector<Slot>* slots, std::string* reason)
{
    const IMAGE_DATA_DIRECTORY& tls = image.Directory(IMAGE_DIRECTORY_ENTRY_TLS);
    if (tls.VirtualAddress) {
        const unsigned char* bytes = image.At(tls.VirtualAddress, sizeof(IMAGE_TLS_DIRECTORY));
        if (!bytes) return Fail(reason, "the TLS directory at rva 0x%llx is not in the image", tls.VirtualAddress);
        IMAGE_TLS_DIRECTORY directory;
        std::memcpy(&directory, bytes, sizeof(directory));
        if (directory.AddressOfIndex) {
            // AddressOfIndex is an absolute address that already includes the relocation. With the
            // image at 0x400000, 0x404010 becomes the slot 0x4010 up to 0x4014.
            const ULONG_PTR rva = image.Rva(directory.AddressOfIndex);
            slots->push_back({static_cast<DWORD>(rva), static_cast<DWORD>(rva + sizeof(DWORD))});
        }
    }
    const IMAGE_DATA_DIRECTORY& config = image.Directory(IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG);
    const DWORD cookieField = offsetof(IMAGE_LOAD_CONFIG_DIRECTORY, SecurityCookie);
    if (config.VirtualAddress) {
        // The structure starts with its own size, which tells whether it reaches as far as the
        // cookie field.
        const unsigned char* size = image.At(config.VirtualAddress, sizeof(DWORD));
        if (!size) return Fail(reason, "the load configuration at rva 0x%llx is not in the image", config.VirtualAddress);
        DWORD declared = 0;
        std::memcpy(&declared, size, sizeof(declared));
        const unsigned char* bytes = image.At(config.VirtualAddress, cookieField + kPointer);
        // A configuration too short for the field adds no slot and is no failure; a cookie would
        // then be compared like other data.
        if (declared >= cookieField + kPointer && bytes) {
            const ULONG_PTR cookie = image.Pointer(bytes + cookieField);
            if (cookie) {
                const ULONG_PTR rva = image.Rva(cookie);
                slots->push_back({static_cast<DWORD>(rva), static_cast<DWORD>(rva + kPointer)});
            }
        }
    }
    return true;
}

// Adds delta to the Value at rva, copying it out and back because a relocated field may be
// unaligned. Unsigned wrapping also covers a move downwards: 0x00401000 plus 0xFFFF0000 gives
// 0x003F1000 in 32 bits. False when the field does not fit in the file's bytes.
template <typename Value>
bool AddAt(std::vector<unsigned char>* file, DWORD rva, Value delta)
{
    if (!Within(rva, sizeof(Value), 0, file->size())) return false;
    Value value;
    std::memcpy(&value, &(*file)[rva], sizeof(value));
    value += delta;
    std::memcpy(&(*file)[rva], &value, sizeof(value));
    return true;
}

// Moves the file's bytes to the image's base as the loader did, by the
// image's relocation table: a file cannot bring relocations of its own.
bool Relocate(const LoadedImage& image, ULONG_PTR delta, std::vector<unsigned char>* file, std::string* reason)
{
    const IMAGE_DATA_DIRECTORY& directory = image.Directory(IMAGE_DIRECTORY_ENTRY_BASERELOC);
    // The table must lie in one piece of the image, so that the loop below can index it up to
    // directory.Size.
    const unsigned char* table = directory.VirtualAddress ? image.At(directory.VirtualAddress, directory.Size) : nullptr;
    if (!table || !directory.Size)
        return Fail(reason, "the image lies 0x%llx from the file's base and has no relocation table", delta);
    for (DWORD at = 0; at + sizeof(IMAGE_BASE_RELOCATION) <= directory.Size;) {
        IMAGE_BASE_RELOCATION block;
        std::memcpy(&block, table + at, sizeof(block));
        // The lower bound makes the loop advance by at least a block header; the upper one keeps
        // the entries inside the table and at from passing directory.Size.
        if (block.SizeOfBlock < sizeof(block) || block.SizeOfBlock > directory.Size - at)
            return Fail(reason, "the relocation block at rva 0x%llx is malformed", directory.VirtualAddress + at);
        const DWORD entries = (block.SizeOfBlock - sizeof(block)) / sizeof(WORD);
        for (DWORD i = 0; i < entries; ++i) {
            WORD entry = 0;
            std::memcpy(&entry, table + at + sizeof(block) + i * sizeof(WORD), sizeof(entry));
            // The low 12 bits are the offset in the block's page, the high 4 the type: entry
            // 0x3A10 in a block for 0x1000 is type 3 (HIGHLOW) at rva 0x1A10.
            const DWORD rva = block.VirtualAddress + (entry & 0xFFF);
            bool inside = true;
            switch (entry >> 12) {
            // Padding that fills up a block; it changes nothing.
            case IMAGE_REL_BASED_ABSOLUTE:
                break;
            case IMAGE_REL_BASED_HIGHLOW:
                inside = AddAt<DWORD>(file, rva, static_cast<DWORD>(delta));
                break;
            case IMAGE_REL_BASED_DIR64:
                // In a 32-bit build ULONG_PTR has 4 bytes, so AddAt would change only half of the
                // field.
                if (kPointer != 8) return Fail(reason, "a 64-bit relocation at rva 0x%llx in a 32-bit image", rva);
                inside = AddAt<ULONG_PTR>(file, rva, delta);
                break;
            default:
                // Skipping an unknown type would leave its bytes unrelocated and show up later as
                // a misleading difference.
                return Fail(reason, "relocation type %llu at rva 0x%llx is not one of this build's kind",
                            entry >> 12, rva);
            }
            if (!inside) return Fail(reason, "the relocation at rva 0x%llx lies outside the image", rva);
        }
        at += block.SizeOfBlock;
    }
    return true;
}

// The first rva in [begin, end) at which file and image differ outside the
// slots (sorted by their start), or end.
DWORD FirstDifference(const unsigned char* file, const unsigned char* image, DWORD begin, DWORD end,
                      const std::vector<Slot>& slots)
{
    // at is an rva, while file and image both point to the byte for begin, hence at - begin below.
    DWORD at = begin;
    size_t next = 0;
    while (at < end) {
        while (next < slots.size() && slots[next].end <= at) ++next;
        if (next < slots.size() && slots[next].begin <= at) {
            // This may pass end when a slot reaches beyond the range; the loop then stops and end
            // is returned.
            at = slots[next].end;
            continue;
        }
        // With the range 0x5000 to 0x5100 and one slot 0x5008 to 0x500C, the first pass compares
        // up to 0x5008, the second jumps the slot and the third compares from 0x500C to the end.
        const DWORD stop = next < slots.size() && slots[next].begin < end ? slots[next].begin : end;
        // The search for the exact byte needs no bound of its own, since memcmp has just shown
        // that one differs before stop.
        if (std::memcmp(file + (at - begin), image + (at - begin), stop - at) != 0) {
            while (file[at - begin] == image[at - begin]) ++at;
            return at;
        }
        at = stop;
    }
    return end;
}

bool HoldsLoadedImage(const FileSource& file, const unsigned char* base, const ImageCopy& atStart,
                      std::string* reason)
{
    // ImageHeaders has also checked that the headers and each section's file part fit in
    // SizeOfImage; the writes into laidOut below rely on it.
    const IMAGE_NT_HEADERS* nt = ImageHeaders(base);
    if (!nt) return Fail(reason, "the loaded image's headers cannot be read");
    if (!atStart.taken) return Fail(reason, "no copy of the image's data was taken at its start");
    const DWORD headerSize = nt->OptionalHeader.SizeOfHeaders;

    // The file laid out as the loader lays out an image.
    std::vector<unsigned char> laidOut(nt->OptionalHeader.SizeOfImage);
    if (!ReadAt(file, 0, laidOut.data(), headerSize))
        return Fail(reason, "the file's headers cannot be read, err=[%llu]", GetLastError());

    // The headers are the image's, except that the loader may write the base
    // it chose over the preferred one.
    const DWORD baseField =
        static_cast<DWORD>(reinterpret_cast<const unsigned char*>(&nt->OptionalHeader.ImageBase) - base);
    // Kept before the field is overwritten below, as the relocation distance is counted from the
    // file's own base.
    ULONG_PTR fileBase = 0;
    ULONG_PTR mappedField = 0;
    std::memcpy(&fileBase, &laidOut[baseField], kPointer);
    std::memcpy(&mappedField, base + baseField, kPointer);
    const ULONG_PTR actualBase = reinterpret_cast<ULONG_PTR>(base);
    if (mappedField != fileBase && mappedField != actualBase)
        return Fail(reason, "the file's preferred base 0x%llx is not the image's 0x%llx", fileBase, mappedField);
    // With the mapped value put in, the field compares equal and the headers can be compared
    // whole, without slots.
    std::memcpy(&laidOut[baseField], &mappedField, kPointer);
    const std::vector<Slot> none;
    const DWORD headerDifference = FirstDifference(laidOut.data(), base, 0, headerSize, none);
    if (headerDifference != headerSize)
        return Fail(reason, "the headers differ at offset 0x%llx", headerDifference);

    // The section table is the image's from here on.
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
    const WORD sectionCount = nt->FileHeader.NumberOfSections;
    for (WORD i = 0; i < sectionCount; ++i) {
        // A section with no bytes from the file is not read and stays zero in laidOut.
        const DWORD size = SectionFileSize(sections[i]);
        if (size && !ReadAt(file, sections[i].PointerToRawData, &laidOut[sections[i].VirtualAddress], size))
            return Fail(reason, "section %llu cannot be read from the file, err=[%llu]", i, GetLastError());
    }

    const LoadedImage image(base, nt, atStart);
    std::vector<Slot> slots;
    // The import entries are checked in the file's bytes as read, before Relocate changes any of
    // them.
    if (!AddImportSlots(image, laidOut, &slots, reason) || !AddLoaderSlots(image, &slots, reason)) return false;
    // FirstDifference walks the slots once, forwards, and would miss some in another order.
    std::sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.begin < b.begin; });
    // For a file base of 0x400000 and an image at 0x1230000 this is 0xE30000. At zero the bytes
    // already fit, and an image without a relocation table can pass.
    const ULONG_PTR delta = actualBase - fileBase;
    if (delta && !Relocate(image, delta, &laidOut, reason)) return false;

    for (WORD i = 0; i < sectionCount; ++i) {
        const IMAGE_SECTION_HEADER& section = sections[i];
        const DWORD size = SectionFileSize(section);
        if (!size) continue;
        // A writable section is compared from its copy, as the running program may have changed it
        // since; the others are read as mapped.
        const unsigned char* loaded = image.At(section.VirtualAddress, size);
        if (!loaded) return Fail(reason, "section %llu of the image has no copy from its start", i);
        const DWORD end = section.VirtualAddress + size;
        const DWORD difference =
            FirstDifference(&laidOut[section.VirtualAddress], loaded, section.VirtualAddress, end, slots);
        if (difference != end) {
            // Put together by hand because Fail takes only numbers, not a section name.
            char where[32];
            snprintf(where, sizeof(where), " at rva 0x%lx", static_cast<unsigned long>(difference));
            if (reason) *reason = "section " + SectionName(section) + " differs from the running image" + where;
            return false;
        }
    }
    return true;
}

}  // namespace

bool FileHoldsLoadedImage(HANDLE file, const unsigned char* base, const ImageCopy& atStart, std::string* reason)
{
    return HoldsLoadedImage(FileSource{file, nullptr}, base, atStart, reason);
}

bool BytesHoldLoadedImage(const std::string& bytes, const unsigned char* base, const ImageCopy& atStart,
                          std::string* reason)
{
    // The handle is a filler: ReadAt returns from its bytes branch before it would use it.
    return HoldsLoadedImage(FileSource{INVALID_HANDLE_VALUE, &bytes}, base, atStart, reason);
}
