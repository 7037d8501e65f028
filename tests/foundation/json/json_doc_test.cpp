/*
 * Exercises a JSON document that is parsed from text or built member by member, read through typed
 * Gets and printed back without spaces. Member lookup ignores case throughout, for reading, for
 * refusing duplicates and for the wrappers that the index operator returns. Those wrappers work on
 * the parent's own tree, while array items and sub-objects are copies. Failed operations return
 * false and leave a message in the document, and most checks compare the printed text to see
 * exactly what changed.
 */
#include "foundation/json/json_doc.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

using jsondoc::CJsonDoc;

namespace {

// The values sit around the 32-bit limits. 4294967295 is 2^32-1 and would print as -1 if cut to a
// signed 32-bit number; -4294967296 has 32 zero low bits and would print as 0.
TEST(JsonDocTest, SignMarkerDecidesSignedOrUnsignedPrinting)
{
    struct Case {
        const char* name;
        // Returns the result of the add or parse, so a step that fails is reported before its text
        // is compared.
        std::function<bool(CJsonDoc&)> build;
        const char* text;
    } cases[] = {
        {"AddInt -1", [](CJsonDoc& d) { return d.AddInt("v", -1); }, "{\"v\":-1}"},
        {"AddInt INT_MIN", [](CJsonDoc& d) { return d.AddInt("v", INT_MIN); }, "{\"v\":-2147483648}"},
        {"AddInt64 10310875932697", [](CJsonDoc& d) { return d.AddInt64("v", 10310875932697LL); },
         "{\"v\":10310875932697}"},
        {"AddInt64 4294967295", [](CJsonDoc& d) { return d.AddInt64("v", 4294967295LL); },
         "{\"v\":4294967295}"},
        {"parsed 4294967295", [](CJsonDoc& d) { return d.Parse("{\"v\":4294967295}"); },
         "{\"v\":4294967295}"},
        {"parsed -4294967296", [](CJsonDoc& d) { return d.Parse("{\"v\":-4294967296}"); },
         "{\"v\":-4294967296}"},
        {"parsed 4294967296", [](CJsonDoc& d) { return d.Parse("{\"v\":4294967296}"); },
         "{\"v\":4294967296}"},
        {"parsed -1", [](CJsonDoc& d) { return d.Parse("{\"v\":-1}"); }, "{\"v\":-1}"},
    };
    for (const Case& c : cases) {
        CJsonDoc doc;
        ASSERT_TRUE(c.build(doc)) << c.name;
        EXPECT_EQ(c.text, doc.ToString()) << c.name;
    }
}

TEST(JsonDocTest, GetsFindMembersIgnoringCaseAndCheckTheirType)
{
    // Whitespace and line breaks before the value are skipped. Both "Code" and "code" are kept,
    // and a lookup takes the first in document order, here 0 and not 7.
    CJsonDoc doc("  \r\n{\"Code\":0,\"Msg\":\"ok\",\"Big\":4294967297,\"Up\":3.9,\"Down\":-3.9,"
                 "\"Huge\":1e300,\"Nothing\":null,\"code\":7}");
    int code = -1;
    ASSERT_TRUE(doc.GetInt("code", code));
    EXPECT_EQ(0, code);  // the first of two members that differ only in case

    std::string msg;
    EXPECT_TRUE(doc.GetString("MSG", msg));
    EXPECT_EQ("ok", msg);

    // Integers and fractions convert differently. 4294967297 is 2^32+1, so its low 32 bits are 1.
    // Fractions are cut toward zero, so -3.9 gives -3 and not -4, and a double out of range stops
    // at the limit of the type asked for.
    struct IntCase {
        const char* key;
        int asInt;
        int64_t asInt64;
    } ints[] = {
        {"big", 1, 4294967297LL},  // GetInt keeps the low 32 bits
        {"up", 3, 3},
        {"down", -3, -3},
        {"huge", INT_MAX, INT64_MAX},
    };
    for (const IntCase& c : ints) {
        int asInt = 0;
        int64_t asInt64 = 0;
        EXPECT_TRUE(doc.GetInt(c.key, asInt)) << c.key;
        EXPECT_TRUE(doc.GetInt64(c.key, asInt64)) << c.key;
        EXPECT_EQ(c.asInt, asInt) << c.key;
        EXPECT_EQ(c.asInt64, asInt64) << c.key;
    }

    // IsNull is true only for a member that is present and null. False therefore does not prove
    // that the member exists.
    EXPECT_TRUE(doc.IsNull("nothing"));
    EXPECT_FALSE(doc.IsNull("missing"));
    EXPECT_FALSE(doc.IsNull("code"));

    // A missing member or one of another type leaves the output untouched.
    int untouchedInt = 42;
    // The outputs start with values that a failed Get has no reason to write, so even a reset to 0
    // or to empty text would show.
    int64_t untouchedInt64 = 42;
    std::string untouchedText = "keep";
    EXPECT_FALSE(doc.GetInt("missing", untouchedInt));
    EXPECT_FALSE(doc.GetInt("msg", untouchedInt));
    EXPECT_FALSE(doc.GetInt64("nothing", untouchedInt64));
    EXPECT_FALSE(doc.GetString("code", untouchedText));
    EXPECT_EQ(42, untouchedInt);
    EXPECT_EQ(42, untouchedInt64);
    EXPECT_EQ("keep", untouchedText);

    // Gets on a document that is not an object find nothing.
    CJsonDoc array("[{\"code\":1}]");
    // Members of the objects inside an array are not searched.
    EXPECT_FALSE(array.GetInt("code", untouchedInt));
}

// A failed Parse and a failed Add differ in what they leave: after Parse the old content is gone
// and the document prints as empty text, while a refused Add keeps the document as it was.
TEST(JsonDocTest, FailuresSetTheirTextAndChangeNothing)
{
    struct Case {
        const char* name;
        const char* start;  // the document before the operation, "" for none
        std::function<bool(CJsonDoc&)> operation;
        // Compared letter for letter. A parse message is a fixed prefix plus the input from the
        // byte where parsing stopped, so {"a":} reports the closing brace.
        const char* error;
        const char* after;
    } cases[] = {
        {"colon without value", "{\"a\":1}", [](CJsonDoc& d) { return d.Parse("{\"a\":}"); },
         "prase json string error at }", ""},
        {"empty text", "{\"a\":1}", [](CJsonDoc& d) { return d.Parse(""); },
         "prase json string error at ", ""},
        {"not JSON", "", [](CJsonDoc& d) { return d.Parse("<html>502</html>"); },
         "prase json string error at <html>502</html>", ""},
        {"key present", "{\"key\":\"one\"}", [](CJsonDoc& d) { return d.AddString("key", "two"); },
         "key exists!", "{\"key\":\"one\"}"},
        {"key present in other case", "{\"key\":\"one\"}", [](CJsonDoc& d) { return d.AddInt("KEY", 2); },
         "key exists!", "{\"key\":\"one\"}"},
        {"array present", "{\"list\":[1]}", [](CJsonDoc& d) { return d.AddEmptyArray("List"); },
         "key exists!", "{\"list\":[1]}"},
        {"member added to an array", "[1]", [](CJsonDoc& d) { return d.AddString("k", "v"); },
         "not a json object! json array?", "[1]"},
        {"int64 added to a string", "\"s\"", [](CJsonDoc& d) { return d.AddInt64("k", 1); },
         "not a json object! json array?", "\"s\""},
        {"item appended to an object", "{\"a\":1}",
         [](CJsonDoc& d) { return d.AddArrayItem(CJsonDoc("2")); }, "not a json array! json object?",
         "{\"a\":1}"},
        {"empty item appended", "[1]", [](CJsonDoc& d) { return d.AddArrayItem(CJsonDoc()); },
         "prase json string error at ", "[1]"},
    };
    for (const Case& c : cases) {
        CJsonDoc doc;
        // An empty start skips the Parse, which fails on empty text.
        if (*c.start) {
            ASSERT_TRUE(doc.Parse(c.start)) << c.name;
        }
        EXPECT_FALSE(c.operation(doc)) << c.name;
        EXPECT_EQ(c.error, doc.GetErrorText()) << c.name;
        EXPECT_EQ(c.after, doc.ToString()) << c.name;
    }

    // After a reply that is not JSON every Get reports an absent member.
    CJsonDoc reply;
    // The first reply has a valid code and the second breaks off after the colon. The old 0 must
    // not be read as the answer to the second.
    reply.Parse("{\"code\":0}");
    reply.Parse("{\"code\":");
    int code = -1;
    EXPECT_FALSE(reply.GetInt("code", code));
    EXPECT_EQ(-1, code);
}

TEST(JsonDocTest, BuildsABodyThroughMembersWrappersAndArrayItems)
{
    // The document starts without a value; its first added member makes it an object, and members
    // print in the order they were added.
    CJsonDoc body;
    ASSERT_TRUE(body.AddString("name", "Quillory \"beta\""));
    ASSERT_TRUE(body.AddInt("pid", 14424));
    ASSERT_TRUE(body.AddInt64("size", 10310875932697LL));
    ASSERT_TRUE(body.AddEmptyArray("items"));

    CJsonDoc item;
    ASSERT_TRUE(item.AddString("id", "a"));
    // The wrapper stands for the array inside body, so the append changes what body prints.
    ASSERT_TRUE(body["items"].AddArrayItem(item));
    // The array holds a copy: later changes to the item do not reach it.
    ASSERT_TRUE(item.AddInt("late", 1));
    // "Items" finds the same array. An appended array becomes one nested item and is not spliced,
    // giving [{"id":"a"},[true,null]].
    ASSERT_TRUE(body["Items"].AddArrayItem(CJsonDoc("[true,null]")));

    EXPECT_EQ("{\"name\":\"Quillory \\\"beta\\\"\",\"pid\":14424,\"size\":10310875932697,"
              "\"items\":[{\"id\":\"a\"},[true,null]]}",
              body.ToString());

    // A wrapper can add members inside the tree it borrows from.
    CJsonDoc reply("{\"data\":{\"id\":5}}");
    ASSERT_TRUE(reply["data"].AddString("type", "vip"));
    EXPECT_EQ("{\"data\":{\"id\":5,\"type\":\"vip\"}}", reply.ToString());

    // An empty document's first AddArrayItem makes it an array.
    CJsonDoc list;
    ASSERT_TRUE(list.AddArrayItem(CJsonDoc("{\"x\":1}")));
    EXPECT_EQ("[{\"x\":1}]", list.ToString());
}

TEST(JsonDocTest, MemberWrappersAndCopies)
{
    CJsonDoc reply("{\"data\":{\"id\":10310875932697,\"tips\":{\"title\":\"Hi\"}}}");

    CJsonDoc& data = reply["data"];
    // The addresses are compared, not the contents: a second lookup must return the same wrapper,
    // so a reference taken earlier stays usable.
    EXPECT_EQ(&data, &reply["data"]);  // one wrapper per key for the document's life
    std::string title;
    // Wrappers can be chained, each step searching the members of the one before.
    EXPECT_TRUE(data["tips"].GetString("title", title));
    EXPECT_EQ("Hi", title);

    // A missing member gives an empty document that is not linked into this one.
    CJsonDoc& missing = reply["absent"];
    EXPECT_EQ("", missing.ToString());
    // The add succeeds on the detached document, so a true result does not mean that reply has
    // gained a member; the print of reply below stays the same.
    EXPECT_TRUE(missing.AddInt("x", 1));
    EXPECT_EQ("{\"x\":1}", missing.ToString());
    EXPECT_EQ("{\"data\":{\"id\":10310875932697,\"tips\":{\"title\":\"Hi\"}}}", reply.ToString());

    // GetSubObject makes an independent copy.
    CJsonDoc copy;
    ASSERT_TRUE(reply.GetSubObject("DATA", copy));
    ASSERT_TRUE(copy.AddString("extra", "y"));
    // The id needs more than 32 bits, so this also shows that the copy keeps the full integer.
    int64_t id = 0;
    EXPECT_TRUE(copy.GetInt64("id", id));
    EXPECT_EQ(10310875932697LL, id);
    EXPECT_EQ("{\"id\":10310875932697,\"tips\":{\"title\":\"Hi\"},\"extra\":\"y\"}", copy.ToString());
    EXPECT_EQ("{\"data\":{\"id\":10310875932697,\"tips\":{\"title\":\"Hi\"}}}", reply.ToString());

    // Starts with content, to show that a failed lookup does not even clear the target.
    CJsonDoc untouched("[1]");
    EXPECT_FALSE(reply.GetSubObject("absent", untouched));
    EXPECT_EQ("[1]", untouched.ToString());
}

}  // namespace
