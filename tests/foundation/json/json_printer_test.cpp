/*
 * Checks the text JsonPrintValue makes from node trees, compact and formatted. Trees come from the
 * create functions, from JsonParse or from a node filled in by hand, and go through Print, which
 * copies the C text into a std::string and frees it. The tree itself stays the test's to delete.
 * PrintDouble wraps one number in a node, prints it and deletes the node.
 */
#include "foundation/json/json_printer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "foundation/json/json_parser.h"

using namespace jsondoc;

namespace {

std::string Print(const JsonNode* node, bool formatted = false)
{
    char* text = JsonPrintValue(node, 0, formatted);
    // A null result becomes "<null>", so it can't be mistaken for the empty text that one test
    // expects.
    std::string result = text ? text : "<null>";
    free(text);
    return result;
}

std::string PrintDouble(double value)
{
    JsonNode* node = JsonNewNode();
    node->type = JSON_DOUBLE;
    node->valueDouble = value;
    std::string text = Print(node);
    JsonDeleteNode(node);
    return text;
}

TEST(JsonPrintTest, EscapesStringsAndKeys)
{
    JsonNode* object = JsonCreateObject();
    JsonAddItemToObject(object, "k\"\t",
                        JsonCreateString("q\" b\\ s/ \b\f\n\r\t \x01\x1f\x7f \xC3\xA9"));
    EXPECT_EQ("{\"k\\\"\\t\":\"q\\\" b\\\\ s/ \\b\\f\\n\\r\\t \\u0001\\u001f\x7f \xC3\xA9\"}",
              Print(object));
    JsonDeleteNode(object);

    JsonNode* empty = JsonCreateString("");
    EXPECT_EQ("\"\"", Print(empty));
    // The node's text is released first, since clearing the pointer alone would lose the block.
    free(empty->valueString);
    empty->valueString = nullptr;
    EXPECT_EQ("", Print(empty));  // a missing text prints as nothing, not even quotes
    JsonDeleteNode(empty);
}

TEST(JsonPrintTest, DoublesPrintInFixedPointWithSixDecimals)
{
    struct Case {
        double value;
        const char* printed;
    } cases[] = {
        {0.5, "0.500000"},
        {-3.9, "-3.900000"},
        {1e-7, "0.000000"},
        {1e10, "10000000000.000000"},
        {123456789.125, "123456789.125000"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
        {std::nan(""), "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.printed, PrintDouble(c.value)) << c.printed;

    // Large magnitudes need hundreds of digits; they print whole and parse back.
    std::string huge = PrintDouble(-1e300);
    // One sign, 301 digits and a point with six decimals: 309 characters.
    EXPECT_EQ(1u + 301u + 7u, huge.size());
    EXPECT_EQ("-10000000000000000", huge.substr(0, 18));
    EXPECT_EQ(".000000", huge.substr(huge.size() - 7));
    JsonNode* back = JsonParse(huge.c_str());
    ASSERT_NE(nullptr, back);
    // Dividing by 1e300 makes the tolerance a relative one.
    EXPECT_NEAR(-1.0, back->valueDouble / 1e300, 1e-12);
    JsonDeleteNode(back);
}

TEST(JsonPrintTest, FormattedTextIndentsMembersWithTabs)
{
    JsonNode* root = JsonParse("{\"a\":1,\"b\":{\"c\":[1,2],\"d\":{}},\"e\":[{\"f\":null}]}");
    ASSERT_NE(nullptr, root);
    // Arrays stay on one line but still deepen the indentation: the object inside "e" is at depth
    // 2, so "f" gets three tabs and the closing brace two.
    EXPECT_EQ("{\n"
              "\t\"a\":\t1,\n"
              "\t\"b\":\t{\n"
              "\t\t\"c\":\t[1, 2],\n"
              "\t\t\"d\":\t{\n"
              "\t\t}\n"
              "\t},\n"
              "\t\"e\":\t[{\n"
              "\t\t\t\"f\":\tnull\n"
              "\t\t}]\n"
              "}",
              Print(root, true));
    JsonDeleteNode(root);
}

}  // namespace
