// store_client_sign <brand> <file>: gets the brand's client sign (storing a
// new one when none is stored) and writes it to the file; exits with 0, or 2
// when it cannot write the file.
#include <cstdio>
#include <string>

#include "foundation/system/client_sign.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    const std::wstring sign = GetClientSign(argv[1]);
    FILE* file = _wfopen(argv[2], L"wb");
    if (!file) return 2;
    const std::string text(sign.begin(), sign.end());
    const bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && written ? 0 : 2;
}
