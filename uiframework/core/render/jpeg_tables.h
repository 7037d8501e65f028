#pragma once
// A walk over the markers of a JPEG file, before the decoder sees it, that
// refuses what the decoder would read wrongly: a Huffman table of more codes
// than a table holds (the decoder writes them past its tables), and a scan
// that uses a Huffman table the file never defines (the decoder would read
// the table as it was allocated). Files that are no JPEG pass untouched. No
// platform code here: the file builds natively for runs under sanitizers.
#include <cstddef>
#include <string>

namespace SkinUI {

// False, with why in reason (when given), when the JPEG's tables are unsound.
bool CheckJpegTables(const unsigned char* data, size_t size, std::string* reason);

}  // namespace SkinUI
