/*
 * Exercises the parser itself: the values it accepts, the byte at which it gives up, and its
 * limits on nesting and number size. JsonParse returns a tree that the caller must free, or null
 * on failure, and g_jsonErrorPos then points into the input at the failing byte. That position is
 * kept per thread and changes with the next parse, so it is read right after the call, while the
 * text is still alive. Where a value is expected, the tree is usually printed back and compared as
 * text.
 */
#include "foundation/json/json_parser.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "foundation/json/json_printer.h"

using namespace jsondoc;

namespace {

// Owns one parsed tree for the length of a test case. root is null after a failed parse, and the
// destructor passes that null on as well.
struct Tree {
    explicit Tree(const char* text) : root(JsonParse(text)) {}
    ~Tree() { JsonDeleteNode(root); }
    std::string Print() const
    {
        // The printer hands over a buffer that must be released with free, so it is copied into a
        // string first. "<null>" marks a missing buffer and cannot be mistaken for a printed JSON
        // null.
        char* text = JsonPrintValue(root, 0, false);
        std::string result = text ? text : "<null>";
        free(text);
        return result;
    }
    JsonNode* root;
};

// Text whose terminating NUL is the last readable byte: the page after it is
// inaccessible, so a parser that reads past the end faults at once.
class GuardedText {
public:
    // The text and its NUL must fit in one page, or m_text would lie before the allocation.
    explicit GuardedText(const std::string& text)
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        m_pageSize = info.dwPageSize;
        m_base = static_cast<char*>(
            VirtualAlloc(nullptr, m_pageSize * 2, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD oldProtect = 0;
        VirtualProtect(m_base + m_pageSize, m_pageSize, PAGE_NOACCESS, &oldProtect);
        // Sets the text flush against the guarded page. With 4096-byte pages, a text of 5
        // characters takes 6 bytes and starts at offset 4090.
        m_text = m_base + m_pageSize - (text.size() + 1);
        memcpy(m_text, text.c_str(), text.size() + 1);
    }
    // MEM_RELEASE requires a size of 0 and frees both pages at once, whatever their protection.
    ~GuardedText() { VirtualFree(m_base, 0, MEM_RELEASE); }
    const char* Get() const { return m_text; }

private:
    size_t m_pageSize = 0;
    char* m_base = nullptr;
    char* m_text = nullptr;
};

// Parsing ends with the first complete value, so trailing text is not an error. A number with a
// fraction or a non-zero exponent becomes a double and prints with six decimals: 1e2 gives
// 100.000000, while 1e0 stays the integer 1.
TEST(JsonParseTest, ParsesEveryKindOfValue)
{
    struct Case {
        const char* text;
        const char* printed;
    } cases[] = {
        {" \t\r\n{\"a\":1}", "{\"a\":1}"},
        {"{\"a\":1} trailing text", "{\"a\":1}"},
        {"[ null , true,false , \"s\" ]", "[null,true,false,\"s\"]"},
        {"{ }", "{}"},
        {"[ ]", "[]"},
        {"{\"k\":{\"k\":[1,{\"x\":[]}]}}", "{\"k\":{\"k\":[1,{\"x\":[]}]}}"},
        {"{\"a\":1,\"A\":2}", "{\"a\":1,\"A\":2}"},  // duplicates are kept
        {"1e0", "1"},                                // no fraction, zero exponent: an integer
        {"1e2", "100.000000"},
        {"1.5E+1", "15.000000"},
        {"2.5e-1", "0.250000"},
        {"-0.5", "-0.500000"},
        {"1.", "1"},  // the number ends before a dot without digits
        {"-0", "0"},
        {"\"\\b\\f\\n\\r\\t\\/\\\"\\\\\\q\"", "\"\\b\\f\\n\\r\\t/\\\"\\\\q\""},
        {"\"unterminated", "\"unterminated\""},  // a string may end with the text
    };
    for (const Case& c : cases) {
        Tree tree(c.text);
        ASSERT_NE(nullptr, tree.root) << c.text;
        EXPECT_EQ(c.printed, tree.Print()) << c.text;
        // A successful parse leaves no position behind, so a non-null one always belongs to a
        // failure.
        EXPECT_EQ(nullptr, g_jsonErrorPos) << c.text;
    }
}

TEST(JsonParseTest, FailureStopsAtTheOffendingByte)
{
    struct Case {
        const char* text;
        // The input from the failing byte on. For a wrong word that is its first letter, so "nul"
        // is reported whole, and for text that ends too soon it is empty.
        const char* rest;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"{\"a\":}", "}"},
        {"{\"a\" 1}", "1}"},
        {"{\"a\":1,}", "}"},
        {"{1:2}", "1:2}"},
        {"[1,]", "]"},
        {"[1 2]", "2]"},
        {"[1", ""},
        {"nul", "nul"},
        {"True", "True"},
        {"{\"a\":[1,{\"b\":x}]}", "x}]}"},
    };
    for (const Case& c : cases) {
        Tree tree(c.text);
        EXPECT_EQ(nullptr, tree.root) << c.text;
        ASSERT_NE(nullptr, g_jsonErrorPos) << c.text;
        EXPECT_STREQ(c.rest, g_jsonErrorPos) << c.text;
    }
}

// A surrogate pair is joined before encoding: D83D and DE00 give 0x10000 + 0x3D * 0x400 + 0x200 =
// 0x1F600, which is F0 9F 98 80 in UTF-8.
TEST(JsonParseTest, DecodesUnicodeEscapesToUtf8)
{
    struct Case {
        const char* text;
        const char* utf8;
    } cases[] = {
        {"\"\\uD83D\\uDE00\"", "\xF0\x9F\x98\x80"},
        {"\"\\ud840\\udc00\"", "\xF0\xA0\x80\x80"},
        {"\"a\\u0000b\"", "ab"},             // code point 0 writes nothing
        {"\"\\u0041\\u00e9\\u20AC\"", "A\xC3\xA9\xE2\x82\xAC"},
        {"\"\\uDC00x\"", "x"},               // a lone low surrogate writes nothing
        {"\"\\uD83Dz\"", "z"},               // a high surrogate without its pair too
        {"\"\\uD83D\\u0041\"", "A"},         // and the escape after it still counts
        {"\"\xE4\xB8\xAD\"", "\xE4\xB8\xAD"},  // raw UTF-8 passes through
    };
    for (const Case& c : cases) {
        Tree tree(c.text);
        ASSERT_NE(nullptr, tree.root) << c.text;
        // The type is asserted first, since valueString is read as text right after.
        ASSERT_EQ(JSON_STRING, JsonNodeTypeOf(tree.root)) << c.text;
        EXPECT_STREQ(c.utf8, tree.root->valueString) << c.text;
    }
}

TEST(JsonParseTest, EscapeCutShortFailsWithoutReadingPastTheText)
{
    struct Case {
        const char* text;
        // Offset from the start of the text. In the surrogate case the quote is at 0 and the first
        // escape fills 1 to 6, so the broken second one begins at 7.
        size_t failAt;  // the backslash of the broken escape
    } cases[] = {
        {"\"\\u12", 1},
        {"\"\\u", 1},
        {"\"ab\\", 3},
        {"\"\\uD83D\\u12", 7},
        {"{\"k\":\"\\u00", 6},
        {"{\"k\\", 3},
        {"\"\\u12\"", 1},      // the closing quote is not a digit
        {"\"\\u12G4\"", 1},
    };
    for (const Case& c : cases) {
        // Must outlive the position check below, which compares against an address inside it.
        GuardedText text(c.text);
        JsonNode* root = JsonParse(text.Get());
        EXPECT_EQ(nullptr, root) << c.text;
        JsonDeleteNode(root);
        EXPECT_EQ(text.Get() + c.failAt, g_jsonErrorPos) << c.text;
    }
}

TEST(JsonParseTest, NestingDeeperThanTheCapFailsCleanly)
{
    // Up to the cap parses; one level more fails at the bracket that opens it.
    std::string atCap = std::string(kJsonMaxDepth, '[') + std::string(kJsonMaxDepth, ']');
    Tree ok(atCap.c_str());
    ASSERT_NE(nullptr, ok.root);
    EXPECT_EQ(atCap, ok.Print());

    std::string arrays(100000, '[');
    Tree deepArrays(arrays.c_str());
    EXPECT_EQ(nullptr, deepArrays.root);
    // Offsets start at 0, so brackets 0 to kJsonMaxDepth - 1 open the permitted levels and the one
    // at kJsonMaxDepth is the first refused.
    EXPECT_EQ(arrays.c_str() + kJsonMaxDepth, g_jsonErrorPos);

    std::string objects;
    for (int i = 0; i < 100000; ++i)
        objects += "{\"a\":";
    Tree deepObjects(objects.c_str());
    EXPECT_EQ(nullptr, deepObjects.root);
    // Each level is written as five characters, so the first refused brace stands at five times
    // the cap.
    EXPECT_EQ(objects.c_str() + kJsonMaxDepth * 5, g_jsonErrorPos);
}

// Positive integers run up to 2^64-1 and negative ones down to INT64_MIN; beyond that they stay at
// the limit. Large positive ones keep their unsigned bits in valueInt, which is why
// 18446744073709551615 reads as -1 yet prints in full. A double too large to represent prints as
// null.
TEST(JsonParseTest, NumbersBeyondTheIntegerRangeSaturate)
{
    struct Case {
        const char* text;
        int type;
        int64_t intValue;
        // A null pointer here means that the printed form is not checked.
        const char* printed;
    } cases[] = {
        {"9007199254740993", JSON_INT, 9007199254740993LL, "9007199254740993"},  // beyond a double's 53 bits
        {"18446744073709551615", JSON_INT, -1, "18446744073709551615"},
        {"18446744073709551616", JSON_INT, -1, "18446744073709551615"},
        {"123456789012345678901234567890", JSON_INT, -1, "18446744073709551615"},
        {"-9223372036854775808", JSON_INT, INT64_MIN, "-9223372036854775808"},
        {"-9223372036854775809", JSON_INT, INT64_MIN, "-9223372036854775808"},
        {"-123456789012345678901234567890", JSON_INT, INT64_MIN, "-9223372036854775808"},
        {"1e300", JSON_DOUBLE, INT64_MAX, nullptr},
        {"-1e300", JSON_DOUBLE, INT64_MIN, nullptr},
        {"1e400", JSON_DOUBLE, INT64_MAX, "null"},
        {"1e99999999999999999999", JSON_DOUBLE, INT64_MAX, "null"},
        {"0e400", JSON_DOUBLE, 0, "0.000000"},
        {"1e-400", JSON_DOUBLE, 0, "0.000000"},
    };
    for (const Case& c : cases) {
        Tree tree(c.text);
        ASSERT_NE(nullptr, tree.root) << c.text;
        EXPECT_EQ(c.type, JsonNodeTypeOf(tree.root)) << c.text;
        EXPECT_EQ(c.intValue, tree.root->valueInt) << c.text;
        if (c.printed) {
            EXPECT_EQ(c.printed, tree.Print()) << c.text;
        }
    }
}

// Two threads fail at different places in different texts, and neither may see the other's
// position.
TEST(JsonParseTest, FailurePositionBelongsToTheParsingThread)
{
    const char* mine = "[1,x]";
    JsonNode* root = JsonParse(mine);
    ASSERT_EQ(nullptr, root);
    // Offset 3 is the x in [1,x].
    ASSERT_EQ(mine + 3, g_jsonErrorPos);

    const char* theirs = "{\"b\" 2}";
    const char* theirPosition = nullptr;
    std::thread other([&] {
        // The result can be dropped because this text fails to parse and yields no tree to free.
        JsonParse(theirs);
        theirPosition = g_jsonErrorPos;
    });
    // Joining first makes it certain that theirPosition has been written before it is read.
    other.join();

    EXPECT_EQ(theirs + 5, theirPosition);
    // Still the earlier position, although another parse has failed since, on the other thread.
    EXPECT_EQ(mine + 3, g_jsonErrorPos);
}

}  // namespace
