/*
 * Checks how CXmlDocument parses text into an index of elements and how a caller moves through
 * that index. A parse leaves its problems in GetResult, and even a malformed document can be
 * searched afterwards. FindElement moves among siblings, FindChildElement searches below the
 * current element, and IntoElement and OutOfElement change the level. These calls share one stored
 * position, so the order of the steps within a test matters. Some tests also add elements, to show
 * that the text and the index stay in step.
 */
#include "foundation/xml/xml_document.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ParseCase {
    const wchar_t* text;
    const wchar_t* result;
    bool wellFormed;
};

TEST(XmlDocumentParse, ReportsTheFirstProblemOfEachDocument)
{
    // Offsets count characters from zero and point at the opening bracket of a tag. In <a><b></a>
    // the tags start at 0, 3 and 6, hence the 6 and 3 in that message.
    const ParseCase cases[] = {
        {L"", L"Empty document", false},
        {L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", L"No root element", false},
        {L"<a/><b/>", L"Root element has sibling", false},
        {L"<a><b></a>", L"End tag 'a' at offset 6 does not match start tag 'b' at offset 3", false},
        {L"<root><x/>", L"Element 'root' at offset 0 not ended", false},
        {L"<a></b></a>", L"No start tag for end tag 'b' at offset 3", false},
        {L"<a><!-- open </a>", L"Comment at offset 3 unterminated", false},
        {L"<a><![CDATA[x</a>", L"CDATA Section at offset 3 unterminated", false},
        {L"<a x='>'", L"Element tag at offset 0 unterminated", false},
        {L"<a></a", L"Element end tag at offset 3 unterminated", false},
        {L"<a>< b</a>", L"Incorrect tag name character at offset 3", false},
        {L"<a><!x/></a>", L"Incorrect ! tag at offset 3", false},
        {L"<a><!-x--></a>", L"Incorrect comment tag at offset 3", false},
        {L"<a><?pi</a>", L"Processing instruction at offset 3 unterminated", false},
        // The first message wins: the stray end tag comes before the unended root.
        {L"<a></b>", L"No start tag for end tag 'b' at offset 3", false},
        {L"<?xml version=\"1.0\"?>\r\n<!-- c --><a x=\"1>2\" y='/'><![CDATA[<b>]]><c/></a>\r\n", L"", true},
        {L"<!DOCTYPE a [<!ELEMENT a ANY>]><a/>", L"", true},
    };
    for (const ParseCase& c : cases) {
        CXmlDocument doc;
        EXPECT_EQ(c.wellFormed, doc.SetDocument(c.text)) << c.text;
        EXPECT_EQ(c.result, doc.GetResult()) << c.text;
        EXPECT_EQ(c.text, doc.GetDocument()) << "parsing never changes the text";
    }
}

TEST(XmlDocumentParse, ParsingAgainKeepsTheEarlierMessageInFront)
{
    // The constructor has already parsed the text once, so the explicit call below is the second
    // parse and adds its message to the first. SetDocument starts with an empty result instead.
    CXmlDocument doc(L"<a/><b/>");
    EXPECT_FALSE(doc.ParseDocument());
    EXPECT_EQ(L"Root element has sibling, Root element has sibling", doc.GetResult());
    EXPECT_TRUE(doc.SetDocument(L"<a/>"));
    EXPECT_EQ(L"", doc.GetResult());
}

TEST(XmlDocumentParse, UnendedElementKeepsItsStartTagAndLetsItsChildrenUp)
{
    // The tag </a> starts at 14, after <a> (0), <b> (3), <c> (6), x (9) and </c> (10). It closes a
    // although b is still open.
    CXmlDocument doc(L"<a><b><c>x</c></a>");
    EXPECT_EQ(L"End tag 'a' at offset 14 does not match start tag 'b' at offset 3", doc.GetResult());
    ASSERT_TRUE(doc.FindElement(L"a"));
    ASSERT_TRUE(doc.IntoElement());
    ASSERT_TRUE(doc.FindElement(L"b"));
    EXPECT_EQ(L"", doc.GetData());
    // Going into an element succeeds even when it has no children; only the find that follows
    // tells that there are none.
    ASSERT_TRUE(doc.IntoElement());
    EXPECT_FALSE(doc.FindElement()) << "b lost its child";
    ASSERT_TRUE(doc.OutOfElement());
    ASSERT_TRUE(doc.FindElement(L"c")) << "c follows b under a";
    EXPECT_EQ(L"x", doc.GetData());

    // b spans only its start tag, so a new element after it lands right there.
    CXmlDocument again(L"<a><b><c>x</c></a>");
    again.FindElement(L"a");
    again.IntoElement();
    again.FindElement(L"b");
    ASSERT_TRUE(again.AddElement(L"n"));
    EXPECT_EQ(L"<a><b><n/>\r\n<c>x</c></a>", again.GetDocument());

    // a's last child is now c: a new last child goes after it, in the text and in the index.
    CXmlDocument grown(L"<a><b><c>x</c></a>");
    grown.FindElement(L"a");
    // Going in without a find leaves no current child, so AddElement appends after the last one.
    // Here that is offset 14, right after </c>.
    grown.IntoElement();
    ASSERT_TRUE(grown.AddElement(L"n", L"y"));
    EXPECT_EQ(L"<a><b><c>x</c><n>y</n>\r\n</a>", grown.GetDocument());
    EXPECT_FALSE(grown.FindElement()) << "n is the last child";
    // The first argument is the record of the parent, and a is record 1 as the first element. Zero
    // for the current child puts the next find back at the first one.
    grown.SetPosition(1, 0, 0);
    std::wstring order;
    while (grown.FindElement())
        order += L"[" + grown.GetData() + L"]";
    // b holds no data, then come c with x and the new n with y. A wrong sibling link would drop or
    // reorder one of them.
    EXPECT_EQ(L"[][x][y]", order);
}

TEST(XmlDocumentFind, EmptyDocumentFindsNothing)
{
    CXmlDocument doc;
    EXPECT_EQ(L"Empty document", doc.GetResult());
    EXPECT_FALSE(doc.FindElement());
    EXPECT_FALSE(doc.FindChildElement());
    EXPECT_FALSE(doc.IntoElement());
    EXPECT_FALSE(doc.OutOfElement());
    EXPECT_EQ(L"", doc.GetData());
    EXPECT_EQ(L"", doc.GetAttribute(L"x"));
}

TEST(XmlDocumentFind, NamesMatchWholeTagsOnly)
{
    CXmlDocument doc(L"<r><item id=\"a\"/><items id=\"b\"/><item id=\"c\"/></r>");
    ASSERT_TRUE(doc.FindElement(L"r"));
    ASSERT_TRUE(doc.IntoElement());
    ASSERT_TRUE(doc.FindElement(L"items"));
    EXPECT_EQ(L"b", doc.GetAttribute(L"id"));
    EXPECT_FALSE(doc.FindElement(L"items")) << "items must not match item";

    doc.SetPosition(1, 0, 0);
    ASSERT_TRUE(doc.FindElement(L"item"));
    EXPECT_EQ(L"a", doc.GetAttribute(L"id"));
    ASSERT_TRUE(doc.FindElement(L"item"));
    EXPECT_EQ(L"c", doc.GetAttribute(L"id")) << "item must not match items";
    EXPECT_FALSE(doc.FindElement(L"item"));
    EXPECT_EQ(L"c", doc.GetAttribute(L"id")) << "a failed find keeps the position";

    doc.SetPosition(1, 0, 0);
    // A name may run on into the tag text: "item id" matches the start of <item id="a"/>. A bare
    // part of a name, such as "ite", does not match.
    ASSERT_TRUE(doc.FindElement(L"item id"));
    EXPECT_EQ(L"a", doc.GetAttribute(L"id"));
    EXPECT_FALSE(doc.FindElement(L"ite"));
    EXPECT_FALSE(doc.FindElement(L"ITEM")) << "names compare with case";
    // Flag 8 makes element and attribute names compare without case. The failed finds left the
    // position on item a, so the search goes on from there, passes items and reaches item c.
    doc.SetDocFlags(8);
    EXPECT_TRUE(doc.FindElement(L"ITEM"));
    EXPECT_EQ(L"c", doc.GetAttribute(L"ID"));
}

TEST(XmlDocumentFind, WalksChildrenAndComesBackOut)
{
    CXmlDocument doc(L"<r><a>1</a><b>2</b><a>3</a><c>4</c></r><tail/>");
    // With no current element this call first moves to the root, whatever its name, and then finds
    // the first a below it. The next call therefore finds the second a, whose data is 3.
    ASSERT_TRUE(doc.FindChildElement(L"a")) << "finds the root first";
    ASSERT_TRUE(doc.FindChildElement(L"a"));
    ASSERT_TRUE(doc.IntoElement());
    EXPECT_EQ(L"3", doc.GetData());
    EXPECT_FALSE(doc.FindElement(L"b")) << "nothing named b after the second a";
    ASSERT_TRUE(doc.OutOfElement());
    EXPECT_EQ(L"", doc.GetData()) << "back on r, which has children";
    ASSERT_TRUE(doc.FindChildElement()) << "the child search goes on after the element left";
    ASSERT_TRUE(doc.IntoElement());
    EXPECT_EQ(L"4", doc.GetData());
    ASSERT_TRUE(doc.OutOfElement());
    EXPECT_FALSE(doc.OutOfElement()) << "already at the document level";
    ASSERT_TRUE(doc.FindElement(L"tail"));
    // The refused call must leave the position on tail. Had it gone back to the start, the find
    // below would succeed on r.
    EXPECT_FALSE(doc.SetPosition(0, 99, 0)) << "no record 99";
    EXPECT_FALSE(doc.FindElement()) << "tail is the last top-level element";
}

TEST(XmlDocumentFind, IndexesDocumentsBeyondOneSegment)
{
    // The count exceeds 65536, so the records of the i elements alone outnumber what 16 bits can
    // number.
    const int count = 70000;
    std::wstring text = L"<r>";
    for (int i = 0; i < count; ++i)
        text += L"<i>" + std::to_wstring(i) + L"</i>";
    text += L"</r>";
    CXmlDocument doc(text.c_str());
    ASSERT_EQ(L"", doc.GetResult());
    ASSERT_TRUE(doc.FindElement(L"r"));
    ASSERT_TRUE(doc.IntoElement());
    int found = 0;
    std::wstring last;
    while (doc.FindElement(L"i")) {
        ++found;
        last = doc.GetData();
        // The texts count from zero, so the element found as number 65536 holds 65535. This checks
        // the data just where the 16-bit range ends.
        if (found == 65536) {
            EXPECT_EQ(L"65535", last);
        }
    }
    EXPECT_EQ(count, found);
    EXPECT_EQ(std::to_wstring(count - 1), last);
}

// A record packs the start-tag length into 22 bits, the end-tag length into
// 10 and the level into 16: a document that does not fit is refused with a
// message, keeps its text, and what was indexed before stays usable.
TEST(XmlDocumentParse, RefusesTagsAndNestingTheIndexCannotHold)
{
    // An end tag adds three characters to the name, so 1021 makes 1024, one more than ten bits
    // hold. It starts at 1027, after <r> (3), the start tag (1023) and x (1).
    const std::wstring longName(1021, L'n');
    // The tag adds six characters before the value and three after it, which makes 4194304, one
    // more than 22 bits hold.
    const std::wstring longValue(4194295, L'v');
    std::wstring deep;
    // Each start tag takes three characters, so the one at offset 196605 is number 65536, the
    // first level that 16 bits cannot hold.
    for (int i = 0; i < 65536; ++i)
        deep += L"<a>";
    for (int i = 0; i < 65536; ++i)
        deep += L"</a>";
    struct Case {
        std::wstring text;
        std::wstring result;
    };
    const Case cases[] = {
        {L"<r><" + longName + L">x</" + longName + L"></r>",
         L"Element end tag at offset 1027 longer than 1023 characters"},
        {L"<r><e v=\"" + longValue + L"\"/></r>",
         L"Element tag at offset 3 longer than 4194303 characters"},
        {deep, L"Element 'a' at offset 196605 nested deeper than 65535 levels"},
    };
    for (const Case& c : cases) {
        CXmlDocument doc;
        EXPECT_FALSE(doc.SetDocument(c.text.c_str()));
        EXPECT_EQ(c.result, doc.GetResult());
        // Compared inside EXPECT_TRUE, so that a mismatch does not print millions of characters.
        EXPECT_TRUE(doc.GetDocument() == c.text);
        EXPECT_TRUE(doc.FindElement(doc.GetDocument()[1] == L'r' ? L"r" : L"a"));
        // Walking every element must stay inside the text.
        int depth = 0;
        // Each round goes down one level to the first child, and the walk ends at the first
        // element without one. A damaged child link that led back up would keep it going.
        while (doc.IntoElement() && doc.FindElement())
            ++depth;
        EXPECT_LT(depth, 65536);
    }

    // The longest end tag that fits is still accepted.
    const std::wstring name(1020, L'n');
    CXmlDocument doc((L"<r><" + name + L">x</" + name + L"></r>").c_str());
    EXPECT_EQ(L"", doc.GetResult());
    ASSERT_TRUE(doc.FindChildElement(name.c_str()));
    ASSERT_TRUE(doc.IntoElement());
    EXPECT_EQ(L"x", doc.GetData());
}

}  // namespace
