/*
 * Checks how CXmlDocument turns marked-up text into plain text. GetData and GetAttribute read the
 * current element, so those tests first parse a document in the constructor and move with
 * FindElement. The entity test calls the static UnescapeText and EscapeText, which need no
 * document.
 */
#include "foundation/xml/xml_document.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
    std::wstring input;
    std::wstring expected;
};

TEST(XmlDocumentContent, GetDataDecodesTextAndKeepsCdataAsItStands)
{
    // Entities are decoded once, so &amp;amp; gives &amp; and not a bare ampersand. Blanks around
    // a CDATA section are dropped, while text without one keeps its blanks.
    const TextCase cases[] = {
        {L"<a>x &amp;amp; y</a>", L"x &amp; y"},
        {L"<a><![CDATA[a &amp; <b>]]></a>", L"a &amp; <b>"},
        {L"<a>  <![CDATA[x]]>\r\n</a>", L"x"},
        {L"<a>one<!-- c -->two<?pi x?> &lt;3</a>", L"onetwo <3"},
        {L"<a> keep  spaces </a>", L" keep  spaces "},
        {L"<a></a>", L""},
        {L"<a/>", L""},
        {L"<a x=\"1\">t<b/>u</a>", L""},
        {L"<a>1 < 2</a>", L"1 < 2"},
    };
    for (const TextCase& c : cases) {
        CXmlDocument doc(c.input.c_str());
        ASSERT_TRUE(doc.FindElement(L"a")) << c.input;
        EXPECT_EQ(c.expected, doc.GetData()) << c.input;
    }
}

TEST(XmlDocumentContent, GetAttributeReadsQuotedAndUnquotedValues)
{
    CXmlDocument doc(L"<e a=\"1 &amp; 2\" b='x\"y' d = \"sp\" flag g=\"a>b\" c=plain>text</e>");
    ASSERT_TRUE(doc.FindElement(L"e"));
    // A flag without a value and a missing name both give an empty string, so the result cannot
    // tell them apart.
    const TextCase cases[] = {
        {L"a", L"1 & 2"}, {L"b", L"x\"y"}, {L"d", L"sp"}, {L"flag", L""},
        {L"g", L"a>b"},   {L"c", L"plain"}, {L"missing", L""}, {L"A", L""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.expected, doc.GetAttribute(c.input.c_str())) << c.input;
    EXPECT_EQ(L"text", doc.GetData());

    CXmlDocument empty(L"<e v=last/>");
    ASSERT_TRUE(empty.FindElement());
    EXPECT_EQ(L"last/", empty.GetAttribute(L"v")) << "an unquoted value runs to the end of the tag";
}

TEST(XmlDocumentContent, UnescapeDecodesEntitiesAndLeavesOtherAmpersands)
{
    // U+1F600 less 0x10000 is 0xF600, whose upper ten bits give 0xD83D and lower ten 0xDE00.
    const TextCase cases[] = {
        {L"&lt;&amp;&gt;&apos;&quot;", L"<&>'\""},
        {L"&#65;&#x42;&#X43;&#0000068;", L"ABC&#0000068;"},
        {L"&#x1F600;&#128512;", L"\xD83D\xDE00\xD83D\xDE00"},
        {L"&#0;&#xD800;&#x110000;&#;&#x;", L"&#0;&#xD800;&#x110000;&#;&#x;"},
        {L"a & b &unknown; &ltx", L"a & b &unknown; &ltx"},
        {L"ends &amp", L"ends &amp"},
        {L"ends &#65", L"ends &#65"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.expected, CXmlDocument::UnescapeText(c.input)) << c.input;
    EXPECT_EQ(L"a&lt;b&amp;c&gt;d\"'", CXmlDocument::EscapeText(L"a<b&c>d\"'"));
    // The &amp; already here becomes &amp;amp; when escaped, and one decoding must bring it back.
    const std::wstring text = L"<x> & \"y\" &amp;";
    EXPECT_EQ(text, CXmlDocument::UnescapeText(CXmlDocument::EscapeText(text)));
}

}  // namespace
