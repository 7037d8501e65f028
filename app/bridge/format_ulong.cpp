/*
 * Writes an unsigned number as plain decimal digits, zero as "0".
 */
#include "app/bridge/format_ulong.h"

std::wstring FormatULong(unsigned long value) {
    return std::to_wstring(value);
}
