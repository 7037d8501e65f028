// Readers of web-API replies by plain text search, as the strategy replies are
// read: no JSON parse, and never a read past the end of the text.
#include "services/strategy/download_strategy.h"

#include <climits>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Position of the first character after "\"key\"", ':' and blanks; npos when
// the key or the colon is missing.
size_t ValueStart(const std::string& text, const std::string& key) {
    size_t at = text.find("\"" + key + "\"");
    if (at == std::string::npos) return std::string::npos;
    at = text.find(':', at + key.size() + 2);
    if (at == std::string::npos) return std::string::npos;
    ++at;
    while (at < text.size() && IsBlank(text[at])) ++at;
    return at;
}

// The digits of text[begin, end) as a value, saturating at INT_MAX.
int DigitsValue(const std::string& text, size_t begin, size_t end) {
    long long value = 0;
    for (size_t i = begin; i < end; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

}  // namespace

int GetRawJsonInt(const std::string& text, const std::string& key) {
    size_t at = ValueStart(text, key);
    if (at == std::string::npos) return 0;
    size_t end = at;
    while (end < text.size() && IsDigit(text[end])) ++end;
    return DigitsValue(text, at, end);
}

std::string GetRawJsonString(const std::string& text, const std::string& key) {
    size_t at = ValueStart(text, key);
    if (at == std::string::npos || at >= text.size() || text[at] != '"') return std::string();
    size_t close = text.find('"', at + 1);
    if (close == std::string::npos) return std::string();
    return text.substr(at + 1, close - at - 1);
}

bool GetRawJsonBool(const std::string& text, const std::string& key) {
    size_t at = ValueStart(text, key);
    return at != std::string::npos && text.compare(at, 4, "true") == 0;
}

std::vector<int> ParseRelationIdList(const std::string& listText) {
    // Item by item, so every character is passed exactly once: an item that is
    // not a plain id ("-5", "1.5", "x") is dropped instead of half-read. Blanks
    // separate items just as commas do.
    std::vector<int> ids;
    size_t at = 0;
    while (at <= listText.size()) {
        size_t separator = at;
        while (separator < listText.size() && listText[separator] != ',' && !IsBlank(listText[separator]))
            ++separator;
        size_t begin = at, end = separator;
        if (end - begin >= 2 && listText[begin] == '"' && listText[end - 1] == '"') {
            ++begin;
            --end;
        }
        bool digits = begin < end;
        for (size_t i = begin; i < end && digits; ++i) digits = IsDigit(listText[i]);
        if (digits) {
            int value = DigitsValue(listText, begin, end);
            if (value > 0 && value < INT_MAX) ids.push_back(value);
        }
        at = separator + 1;
    }
    return ids;
}
