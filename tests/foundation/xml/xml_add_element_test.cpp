/*
 * Adds elements to XML documents and checks the text together with the index that navigation uses.
 * Dump walks the whole document through the index, and comparing it with the dump of a freshly
 * parsed copy shows whether offsets and links still match the text after insertions. Additions
 * depend on the current position, so the tests move with FindElement, IntoElement and OutOfElement
 * before each group. Refused additions must leave the text unchanged and a reason in GetResult.
 */
#include "foundation/xml/xml_document.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every element in document order as (data|id[children]), read through the
// index: a stale offset shows up as wrong data or a wrong structure.
void DumpLevel(CXmlDocument& doc, std::wstring& out)
{
    // Without a name, FindElement moves to the next element on the current level and fails after
    // the last. Each IntoElement is paired with OutOfElement, so the loop goes on with the
    // parent's next sibling.
    while (doc.FindElement()) {
        out += L"(" + doc.GetData() + L"|" + doc.GetAttribute(L"id");
        if (doc.IntoElement()) {
            DumpLevel(doc, out);
            doc.OutOfElement();
        }
        out += L")";
    }
}

std::wstring Dump(CXmlDocument& doc)
{
    // Goes back to the start, so the dump does not depend on where the test left the position.
    doc.SetPosition(0, 0, 0);
    std::wstring out;
    DumpLevel(doc, out);
    return out;
}

TEST(XmlDocumentAddElement, BuildsTheRunConfigFileOneLinePerElement)
{
    CXmlDocument doc;
    // The declaration ends in a bare \\n, which stays as it is; the added elements end in \\r\\n.
    doc.SetDocument(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    ASSERT_TRUE(doc.AddElement(L"config"));
    // Without this step the following elements would be added after config instead of inside it.
    ASSERT_TRUE(doc.IntoElement());
    // Empty and null text both produce the short form, as in <JoinExp/>. The path holds characters
    // that must be escaped.
    const wchar_t* const values[][2] = {
        {L"Status", L"1"},
        {L"JoinExp", L""},
        {L"SelectLang", L"de"},
        {L"InstallPath", L"C:\\Program Files\\Q&A <x>\\"},
        {L"AgreeExtInstall", L"1"},
        {L"TmpPackagePath", nullptr},
    };
    for (const auto& v : values)
        ASSERT_TRUE(doc.AddElement(v[0], v[1]));

    EXPECT_EQ(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              L"<config>\r\n"
              L"<Status>1</Status>\r\n"
              L"<JoinExp/>\r\n"
              L"<SelectLang>de</SelectLang>\r\n"
              L"<InstallPath>C:\\Program Files\\Q&amp;A &lt;x&gt;\\</InstallPath>\r\n"
              L"<AgreeExtInstall>1</AgreeExtInstall>\r\n"
              L"<TmpPackagePath/>\r\n"
              L"</config>\r\n",
              doc.GetDocument());

    // What was built reads back the same, from the live index and from a fresh parse.
    CXmlDocument parsed(doc.GetDocument().c_str());
    EXPECT_EQ(L"", parsed.GetResult());
    EXPECT_EQ(Dump(parsed), Dump(doc));
    parsed.SetPosition(0, 0, 0);
    ASSERT_TRUE(parsed.FindElement(L"config"));
    ASSERT_TRUE(parsed.FindChildElement(L"InstallPath"));
    ASSERT_TRUE(parsed.IntoElement());
    // Reading undoes the escaping, so the value equals the original text and not the stored &amp;
    // form.
    EXPECT_EQ(values[3][1], parsed.GetData());
}

TEST(XmlDocumentAddElement, InsertsInPlaceAndKeepsTheIndexInStepWithTheText)
{
    // The children cover different insertion cases: an element with text, an empty tag, a start
    // and end tag with nothing between them, and text with no line break after the end tag.
    CXmlDocument doc(L"<root>\r\n<a id=\"1\">x</a>\r\n<b id=\"2\"/>\r\n<c id=\"3\"></c>\r\n<d id=\"4\">y</d></root>");
    ASSERT_TRUE(doc.FindElement(L"root"));
    ASSERT_TRUE(doc.IntoElement());
    ASSERT_TRUE(doc.FindElement(L"a"));
    ASSERT_TRUE(doc.AddElement(L"n1", L"t1"));       // after a and its line break
    ASSERT_TRUE(doc.FindElement(L"b")) << "n1 is linked before b";
    ASSERT_TRUE(doc.IntoElement());
    ASSERT_TRUE(doc.AddElement(L"n2", L"t2"));       // <b/> gains an end tag
    ASSERT_TRUE(doc.OutOfElement());
    ASSERT_TRUE(doc.FindElement(L"c"));
    ASSERT_TRUE(doc.IntoElement());
    ASSERT_TRUE(doc.AddElement(L"n3"));              // into <c></c>
    ASSERT_TRUE(doc.AddElement(L"n4", L"<&>"));      // after n3
    ASSERT_TRUE(doc.OutOfElement());
    ASSERT_TRUE(doc.FindElement(L"d"));
    ASSERT_TRUE(doc.IntoElement());
    // The new element directly follows the y with no line break before it. In the dump, d then
    // shows empty data, because it now has a child.
    ASSERT_TRUE(doc.AddElement(L"n5", L"t5"));       // d holds text only
    ASSERT_TRUE(doc.OutOfElement());
    // The call before leaves d and this one leaves root, so tail becomes a second top-level
    // element.
    ASSERT_TRUE(doc.OutOfElement());
    ASSERT_TRUE(doc.AddElement(L"tail"));            // after the root

    EXPECT_EQ(L"<root>\r\n"
              L"<a id=\"1\">x</a>\r\n"
              L"<n1>t1</n1>\r\n"
              L"<b id=\"2\">\r\n<n2>t2</n2>\r\n</b>\r\n"
              L"<c id=\"3\">\r\n<n3/>\r\n<n4>&lt;&amp;&gt;</n4>\r\n</c>\r\n"
              L"<d id=\"4\">y<n5>t5</n5>\r\n</d></root><tail/>\r\n",
              doc.GetDocument());
    CXmlDocument parsed(doc.GetDocument().c_str());
    // The parser reports the second top-level element but still indexes it, so the dumps can be
    // compared.
    EXPECT_EQ(L"Root element has sibling", parsed.GetResult());
    const std::wstring dump = Dump(doc);
    EXPECT_EQ(Dump(parsed), dump);
    EXPECT_EQ(L"(|(x|1)(t1|)(|2(t2|))(|3(|)(<&>|))(|4(t5|)))(|)", dump);
}

TEST(XmlDocumentAddElement, RefusesWhatWouldBreakTheDocumentAndChangesNothing)
{
    const std::wstring text = L"<r><e/></r>";
    // One character over the limit of 1020 named in the error text below.
    const std::wstring longName(1021, L'n');
    const wchar_t* const names[] = {nullptr, L"", L"a b", L"1x", L"</x>", L"a\"b", longName.c_str()};
    for (const wchar_t* name : names) {
        // A fresh document for each name keeps one refusal from influencing the next.
        CXmlDocument doc(text.c_str());
        ASSERT_TRUE(doc.FindElement(L"r"));
        ASSERT_TRUE(doc.IntoElement());
        EXPECT_FALSE(doc.AddElement(name, L"v")) << (name ? name : L"(null)");
        EXPECT_NE(L"", doc.GetResult());
        EXPECT_EQ(text, doc.GetDocument());
    }

    // Splitting <long/> would need an end tag longer than the index can hold.
    const std::wstring longEmpty = L"<" + longName + L"/>";
    CXmlDocument doc(longEmpty.c_str());
    // The overlong name is still found and entered as an empty tag; only the added child is
    // refused.
    ASSERT_TRUE(doc.FindElement());
    ASSERT_TRUE(doc.IntoElement());
    EXPECT_FALSE(doc.AddElement(L"x"));
    EXPECT_EQ(L"Element name longer than 1020 characters", doc.GetResult());
    EXPECT_EQ(longEmpty, doc.GetDocument());

    // An unended parent has no place for a child.
    CXmlDocument unended(L"<r>");
    // The parser keeps the unended element, so it can be found and entered, and the refusal names
    // it with its offset.
    ASSERT_TRUE(unended.FindElement());
    ASSERT_TRUE(unended.IntoElement());
    EXPECT_FALSE(unended.AddElement(L"x"));
    EXPECT_EQ(L"Element 'r' at offset 0 not ended", unended.GetResult());
    EXPECT_EQ(L"<r>", unended.GetDocument());
}

}  // namespace
