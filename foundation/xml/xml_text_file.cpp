/*
 * Moves whole text files between UTF-8 bytes on disk and a wide string in memory. Both directions
 * call their converter twice, first without a buffer to learn the size, then to fill a buffer of
 * that size. The optional result string receives the counts of both sides on success and the
 * runtime's error text on failure.
 */
#include "foundation/xml/xml_document.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/xml/utf8_buffer.h"

namespace {

// unique_ptr calls this only for a non-null pointer, so a failed open never reaches fclose.
struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// The C runtime's text for errno, cut at its first line break.
std::wstring ErrnoText(int error)
{
    std::wstring text = _wcserror(error);
    const size_t lineEnd = text.find_first_of(L"\r\n");
    if (lineEnd != std::wstring::npos)
        text.resize(lineEnd);
    return text;
}

void SetResult(std::wstring* result, const std::wstring& text)
{
    if (result)
        *result = text;
}

}  // namespace

bool CXmlDocument::ReadTextFile(const wchar_t* path, std::wstring& document, std::wstring* result, int* flags)
{
    FilePtr file(_wfopen(path, L"rb"));
    if (!file) {
        SetResult(result, ErrnoText(errno));
        return false;
    }
    std::string bytes;
    char chunk[64 * 1024];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), file.get())) > 0)
        bytes.append(chunk, got);
    // fread returns 0 both at the end and on an error; ferror tells the two apart.
    if (ferror(file.get())) {
        SetResult(result, ErrnoText(errno));
        return false;
    }
    const size_t units = Utf8BufferToWide(bytes.data(), bytes.size(), nullptr, 0);
    document.assign(units, L'\0');
    Utf8BufferToWide(bytes.data(), bytes.size(), &document[0], units);
    SetResult(result, std::to_wstring(bytes.size()) + L" bytes to " + std::to_wstring(units) + L" wide chars");
    return true;
}

bool CXmlDocument::WriteTextFile(const wchar_t* path, const std::wstring& document, std::wstring* result, int* flags)
{
    FilePtr file(_wfopen(path, L"wb"));
    if (!file) {
        SetResult(result, ErrnoText(errno));
        return false;
    }
    const size_t byteCount = WideToUtf8Buffer(document.data(), document.size(), nullptr, 0);
    std::vector<char> bytes(byteCount);
    WideToUtf8Buffer(document.data(), document.size(), bytes.data(), bytes.size());
    SetResult(result, std::to_wstring(document.size()) + L" wide chars to " + std::to_wstring(byteCount) + L" bytes");
    // An empty document skips the write and leaves an empty file, as "wb" has already truncated
    // it.
    if (byteCount && fwrite(bytes.data(), 1, byteCount, file.get()) != byteCount) {
        SetResult(result, ErrnoText(errno));
        return false;
    }
    // Buffered bytes may reach the file only at the close, so a failure here is a failed write.
    // release() keeps the destructor from closing the file again.
    if (fclose(file.release()) != 0) {
        SetResult(result, ErrnoText(errno));
        return false;
    }
    return true;
}
