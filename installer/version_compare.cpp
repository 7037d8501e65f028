/*
 * Compares two versions number by number; the first difference decides, and parts after the fourth
 * are ignored.
 */
#include "installer/version_compare.h"

#include <vector>

#include "foundation/system/file_version.h"

int CompareVersions(const std::wstring& server, const std::wstring& installed)
{
    std::vector<int> a;
    std::vector<int> b;
    ParseVersion(server, a);
    ParseVersion(installed, b);
    for (size_t i = 0; i < 4; ++i) {
        const int x = i < a.size() ? a[i] : 0;
        const int y = i < b.size() ? b[i] : 0;
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}
