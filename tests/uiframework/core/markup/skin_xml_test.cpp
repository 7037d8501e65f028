/*
 * Loads skin markup from wide text, byte buffers and files, and compares the resulting node tree,
 * error message and error location with tables of expected values. The load helpers place the
 * input in guarded memory, and the fixture routes the parser's own text allocations through
 * guarded functions, so an overrun on either side faults at once. Successful loads are mostly
 * checked by flattening the tree from its root into one string. The allocator hook and the
 * resource path are process-wide settings: the fixture swaps the first around each test, and the
 * file test sets and clears the second itself.
 */
#include "uiframework/core/markup/skin_xml.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/guarded_memory.h"
#include "uiframework/core/markup/skin_xml_seams.h"
#include "uiframework/core/resources/skin_file_source.h"

using SkinUI::CSkinXml;
using SkinUI::CSkinXmlNode;

namespace {

// Every document text of these tests ends where an inaccessible page begins.
class SkinXmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The allocator is replaced through a returned reference, as an allocate and release pair.
        // Both must be set together, and before a test loads anything, so that a text is released
        // by the counterpart of the function that allocated it.
        SkinUI::GetSkinXmlTextAllocator() = {&skinuitest::GuardedAllocate, &skinuitest::GuardedRelease};
    }
    // The hook outlives the fixture, so without this reset tests that run later in the same
    // process would also allocate from guarded pages.
    void TearDown() override { SkinUI::ResetSkinXmlTextAllocator(); }
};

// A hexadecimal escape takes as many hex digits as follow it. The e after \x00df would therefore
// be read as part of that escape, so it is written as \x65; the n after it is no hex digit and
// ends the escape. The sample mixes non-ASCII letters, entities, a comment and a declaration so
// that one text covers them all.
const wchar_t kSampleSkin[] =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    L"<Window size=\"500,360\" caption=\"0,0,0,40\" roundcorner=\"4,4\">\r\n"
    L"  <!-- fonts and styles -->\r\n"
    L"  <Font id=\"0\" name=\"Segoe UI\" size=\"12\" default=\"true\" />\r\n"
    L"  <Default name=\"Button\" value=\"textcolor=&quot;#FF333333&quot;\"/>\r\n"
    L"  <VerticalLayout name=\"lay_main\" bkcolor=\"#FFFFFFFF\">\r\n"
    L"    <Label name=\"lbl_title\" text=\"Schlie\x00df\x65n \x4e2d &lt;1&gt;\" />\r\n"
    L"    <Button name=\"btn_close\" tooltip=\"Close &amp; exit\" visible=\"true\"/>\r\n"
    L"    <HorizontalLayout><Option group=\"g\" selected=\"false\"/></HorizontalLayout>\r\n"
    L"  </VerticalLayout>\r\n"
    L"</Window>\r\n";

// Converts in two calls: the first asks for the byte count, the second fills a string of that
// size. The length is passed explicitly, so no terminator is counted or written into the result,
// and an empty text gives an empty string.
std::string Utf8(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

// Puts the byte-order mark first, then splits each 16-bit unit into two bytes. For example, the
// unit 0x00DF becomes DF 00 in little-endian and 00 DF in big-endian order.
std::string Utf16(const std::wstring& text, bool bigEndian) {
    std::string out = bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
    for (wchar_t c : text) {
        char low = static_cast<char>(c & 0xff);
        char high = static_cast<char>((c >> 8) & 0xff);
        out.push_back(bigEndian ? high : low);
        out.push_back(bigEndian ? low : high);
    }
    return out;
}

// "name{a=v,b=w}[children]" for the whole tree under node.
std::wstring Dump(CSkinXmlNode node) {
    std::wstring out;
    // Siblings are walked in a loop, so a document with two top elements gives "a{}b{}". The
    // validity check also protects the appends below, because an invalid node returns a null name.
    // An invalid root gives an empty string, which is how a document without elements looks in the
    // tables.
    for (; node.IsValid(); node = node.GetSibling()) {
        out += node.GetName();
        out += L"{";
        for (int i = 0; i < node.GetAttributeCount(); ++i) {
            if (i) out += L",";
            out += node.GetAttributeName(i);
            out += L"=";
            out += node.GetAttributeValue(i);
        }
        out += L"}";
        // Recurses once per nesting level and so uses stack in proportion to the depth; keep it
        // away from extremely deep trees.
        if (node.HasChildren()) out += L"[" + Dump(node.GetChild()) + L"]";
    }
    return out;
}

// The guarded buffer ends with this function, while the tests read the tree afterwards. A tree
// that still pointed into the caller's bytes would therefore be caught here. The size is passed in
// bytes for UTF-16 as well.
bool LoadBytes(CSkinXml& xml, const std::string& bytes, int encoding) {
    skinuitest::GuardedBytes guarded(bytes);
    EXPECT_TRUE(guarded.IsValid());
    return xml.LoadFromMem(guarded.Data(), static_cast<unsigned long>(guarded.Size()), encoding);
}

// Here no length is passed, so the parser has to find the terminator, and the guarded text is
// again gone before the tree is read.
bool LoadText(CSkinXml& xml, const std::wstring& text) {
    skinuitest::GuardedWideText guarded(text);
    return xml.Load(guarded.Text());
}

}  // namespace

TEST_F(SkinXmlTest, EveryEncodingGivesTheSameTree) {
    // The declaration, the comment and the line breaks between elements leave no trace in the
    // tree, and the entities appear decoded.
    const std::wstring expected =
        L"Window{size=500,360,caption=0,0,0,40,roundcorner=4,4}["
        L"Font{id=0,name=Segoe UI,size=12,default=true}"
        L"Default{name=Button,value=textcolor=\"#FF333333\"}"
        L"VerticalLayout{name=lay_main,bkcolor=#FFFFFFFF}["
        L"Label{name=lbl_title,text=Schlie\x00df\x65n \x4e2d <1>}"
        L"Button{name=btn_close,tooltip=Close & exit,visible=true}"
        L"HorizontalLayout{}[Option{group=g,selected=false}]]]";
    // Both UTF-16 cases pass the same encoding value, so the mark at the start of the bytes must
    // select the byte order. For UTF-8 the mark is optional and must not show up as text.
    struct Case {
        const char* label;
        std::string bytes;
        int encoding;
    } cases[] = {
        {"utf-8", Utf8(kSampleSkin), SkinUI::SKINXML_ENCODING_UTF8},
        {"utf-8 with mark", "\xEF\xBB\xBF" + Utf8(kSampleSkin), SkinUI::SKINXML_ENCODING_UTF8},
        {"utf-16 le", Utf16(kSampleSkin, false), SkinUI::SKINXML_ENCODING_UTF16},
        {"utf-16 be", Utf16(kSampleSkin, true), SkinUI::SKINXML_ENCODING_UTF16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CSkinXml xml;
        ASSERT_TRUE(LoadBytes(xml, c.bytes, c.encoding)) << xml.GetLastErrorMessage();
        EXPECT_EQ(expected, Dump(xml.GetRoot()));
        // A successful load leaves an empty message, not a null one.
        EXPECT_STREQ(L"", xml.GetLastErrorMessage());
    }
    CSkinXml fromText;
    ASSERT_TRUE(LoadText(fromText, kSampleSkin));
    EXPECT_EQ(expected, Dump(fromText.GetRoot()));

    // The ANSI code page, with a text every code page shares.
    CSkinXml ansi;
    ASSERT_TRUE(LoadBytes(ansi, "<Window><Label text=\"a &amp; b\"/></Window>", SkinUI::SKINXML_ENCODING_ANSI));
    EXPECT_EQ(L"Window{}[Label{text=a & b}]", Dump(ansi.GetRoot()));
}

// Covers each error message together with the place where parsing stopped. The pairs <ab></a> and
// <a></ab> make sure that a closing tag is not matched by a mere prefix, in either direction.
TEST_F(SkinXmlTest, MalformedDocumentsFailWithTheirErrorTextAndKeepNothing) {
    struct Case {
        const wchar_t* text;
        const wchar_t* message;
        // The rest of the document from the point of failure: for <a x='1'/> it starts at the
        // single quote, and it is empty when the text ran out.
        const wchar_t* location;
    } cases[] = {
        {L"<a x='1'/>", L"Expected attribute value", L"'1'/>"},
        {L"<a></b>", L"Unmatched closing tag", L"</b>"},
        {L"<ab></a>", L"Unmatched closing tag", L"</a>"},
        {L"<a></ab>", L"Unmatched closing tag", L"</ab>"},
        {L"<a></a x>", L"Unmatched closing tag", L"</a x>"},
        {L"<a/></a>", L"Unmatched closing tag", L"</a>"},
        {L"</a>", L"Unmatched closing tag", L"</a>"},
        {L"<a x/>", L"Error while parsing attributes", L"/>"},
        {L"<a x=\"1\" y>", L"Error while parsing attributes", L">"},
        {L"<a x=\"1/>", L"Error while parsing attribute string", L"1/>"},
        {L"<a x=\"1\" <b/>", L"Expected start-tag closing", L"<b/>"},
        {L"<a x=\"1\"", L"Expected start-tag closing", L""},
        {L"text", L"Expected start tag", L"text"},
        {L"<a/> text", L"Expected start tag", L"text"},
        {L"<a><b/>x</a>", L"Expected start tag", L"x</a>"},
        {L"<>", L"Error parsing element name", L">"},
        {L"< ", L"Error parsing element name", L""},
        {L"<a><b><c>x", L"Expected end-tag start", L""},
        {L"<a><b><c/>", L"Expected start tag", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CSkinXml xml;
        EXPECT_FALSE(LoadText(xml, c.text));
        EXPECT_STREQ(c.message, xml.GetLastErrorMessage());
        EXPECT_STREQ(c.location, xml.GetLastErrorLocation());
        EXPECT_FALSE(xml.GetRoot().IsValid());
        EXPECT_EQ(0u, xml.GetElementCount());
    }
    // A failed load also drops the document loaded before it.
    CSkinXml xml;
    ASSERT_TRUE(LoadText(xml, L"<a/>"));
    EXPECT_FALSE(LoadText(xml, L"<a></b>"));
    EXPECT_FALSE(xml.GetRoot().IsValid());
    // The location keeps at most 49 characters.
    EXPECT_FALSE(LoadText(xml, L"<a x=\"" + std::wstring(80, L'x')));
    // The value has no closing quote, so the location starts at its first character, as it does
    // for 1/> in the table. 80 characters remain there and 49 are kept.
    EXPECT_EQ(49u, wcslen(xml.GetLastErrorLocation()));
}

// Shows how lenient the parser is. Text between tags is dropped, and a document may be empty or
// have several top elements. Running out of text is accepted at shallow depth: <a><b/> loads,
// while <a><b><c/> in the malformed table fails because b is still open as well.
TEST_F(SkinXmlTest, AcceptedDocuments) {
    struct Case {
        const wchar_t* text;
        const wchar_t* tree;
    } cases[] = {
        {L"", L""},
        {L"  \r\n ", L""},
        {L"<a/>", L"a{}"},
        {L"<a>", L"a{}"},                     // an unclosed top element at the end
        {L"<a><b/>", L"a{}[b{}]"},
        {L"<a><b>text", L"a{}[b{}]"},
        {L"<a >x</a >", L"a{}"},
        {L"<a></a><b/>", L"a{}b{}"},
        {L"<!-- c --><a/>", L"a{}"},
        {L"<?xml version=\"1.0\"?><a/>", L"a{}"},
        {L"<a><!-- c --><b/><!----><c/></a>", L"a{}[b{}c{}]"},
        {L"< a\tx = \"1\"\r\ny=\"\" />", L"a{x=1,y=}"},
        {L"<ns:a_1 b:c=\"v\"/>", L"ns:a_1{b:c=v}"},
        {L"<a x=\"it's > 'ok'\"/>", L"a{x=it's > 'ok'}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CSkinXml xml;
        ASSERT_TRUE(LoadText(xml, c.text)) << xml.GetLastErrorMessage();
        // The right side is a std::wstring, so this compares characters and not pointers.
        EXPECT_EQ(c.tree, Dump(xml.GetRoot()));
    }
}

TEST_F(SkinXmlTest, ScannersStopAtTheEndOfTheirText) {
    // Each input ends right before an inaccessible page: a scanner that reads
    // past the terminator crashes the test.
    struct Case {
        const wchar_t* text;
        // The same unfinished construct can go either way depending on its depth: <a><!-- x loads,
        // but <a><b><!-- x does not. An incomplete entity is no error in itself and stays as plain
        // text.
        bool loads;
    } cases[] = {
        {L"<", false},          {L"<!", true},           {L"<!-", true},        {L"<a><!-- x", true},
        {L"<a><b><!-- x", false}, {L"<?", true},         {L"<?xml ?", true},    {L"<a", false},
        {L"<a ", false},        {L"<a x", false},        {L"<a x=", false},     {L"<a x=\"", false},
        {L"<a x=\"&amp", false}, {L"<a x=\"&amp;\"", false}, {L"<a x=\"&\"/>", true}, {L"<a x=\"&lt\"/>", true},
        {L"<a>&", true},        {L"<a>&lt", true},       {L"<a>&amp;", true},   {L"</", false},
        {L"<a></", false},      {L"<a></a", false},      {L"<a></a ", false},   {L"<a/", false},
        {L"<a><b/><", false},   {L"<a>x<", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CSkinXml xml;
        EXPECT_EQ(c.loads, LoadText(xml, c.text)) << xml.GetLastErrorMessage();
    }
}

TEST_F(SkinXmlTest, ByteBuffersAreReadOnlyWithinTheirSize) {
    // An empty UTF-8 buffer is a valid empty document, but UTF-16 needs its two-byte mark first. A
    // partial UTF-8 mark counts as text and fails as such. A trailing odd byte in UTF-16 is
    // ignored: the mark, four units and one extra byte make 11 bytes, and the tree comes from the
    // first 10. The input holding zero bytes is built with an explicit length, since it would
    // otherwise end at the first of them.
    struct Case {
        const char* label;
        std::string bytes;
        int encoding;
        bool loads;
        const wchar_t* message;
    } cases[] = {
        {"empty utf-8", "", SkinUI::SKINXML_ENCODING_UTF8, true, L""},
        {"one byte of a mark", "\xEF", SkinUI::SKINXML_ENCODING_UTF8, false, L"Expected start tag"},
        {"two bytes of a mark", "\xEF\xBB", SkinUI::SKINXML_ENCODING_UTF8, false, L"Expected start tag"},
        {"only the mark", "\xEF\xBB\xBF", SkinUI::SKINXML_ENCODING_UTF8, true, L""},
        {"empty utf-16", "", SkinUI::SKINXML_ENCODING_UTF16, false, L"Missing byte-order mark"},
        {"one byte utf-16", "\xFF", SkinUI::SKINXML_ENCODING_UTF16, false, L"Missing byte-order mark"},
        {"utf-16 without mark", std::string("<\0a\0/\0>\0", 8), SkinUI::SKINXML_ENCODING_UTF16, false,
         L"Missing byte-order mark"},
        {"utf-16 mark only", "\xFF\xFE", SkinUI::SKINXML_ENCODING_UTF16, true, L""},
        {"utf-16 le odd size", Utf16(L"<a/>", false) + "X", SkinUI::SKINXML_ENCODING_UTF16, true, L""},
        {"utf-16 be odd size", Utf16(L"<a/>", true) + "X", SkinUI::SKINXML_ENCODING_UTF16, true, L""},
        {"utf-16 mark and half a unit", "\xFE\xFF<", SkinUI::SKINXML_ENCODING_UTF16, true, L""},
        {"unknown encoding", "<a/>", 7, false, L"Unknown encoding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CSkinXml xml;
        EXPECT_EQ(c.loads, LoadBytes(xml, c.bytes, c.encoding));
        EXPECT_STREQ(c.message, xml.GetLastErrorMessage());
    }
}

TEST_F(SkinXmlTest, EntitiesDecodeWithoutLeavingBlanks) {
    CSkinXml xml;
    // Decoding is a single pass: &amp;amp; becomes &amp; and is not decoded again. Unknown or
    // unterminated entities stay as written. The characters after a decoded entity move up, so
    // tr&amp;ue reads tr&ue with no gap.
    ASSERT_TRUE(LoadText(xml, L"<a v=\"&lt;b&gt;\" w=\"&amp;amp;\" x=\"&unknown; &amp\" y=\"&quot;true&quot;\" "
                              L"z=\"tr&amp;ue\" t=\"true\" q=\"&apos;&apos;&apos;\"/>"));
    CSkinXmlNode root = xml.GetRoot();
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
    } cases[] = {{L"v", L"<b>"},           {L"w", L"&amp;"},   {L"x", L"&unknown; &amp"}, {L"y", L"\"true\""},
                 {L"z", L"tr&ue"},         {L"t", L"true"},    {L"q", L"'''"}};
    // Asserted and not just expected, because the loop below indexes both the node and the table
    // up to this count.
    ASSERT_EQ(7, root.GetAttributeCount());
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(cases[i].name, root.GetAttributeName(i));
        EXPECT_STREQ(cases[i].value, root.GetAttributeValue(i));
    }
}

TEST_F(SkinXmlTest, AttributesOfANode) {
    std::wstring text = L"<a";
    // Writes n0 to n64, one attribute more than a node exposes. The load still succeeds; the 65th
    // is simply not reachable by index or by name.
    for (int i = 0; i < 65; ++i) text += L" n" + std::to_wstring(i) + L"=\"v" + std::to_wstring(i) + L"\"";
    text += L"><B Name=\"long value\"/></a>";
    CSkinXml xml;
    ASSERT_TRUE(LoadText(xml, text));
    CSkinXmlNode root = xml.GetRoot();
    EXPECT_TRUE(root.HasAttributes());
    EXPECT_EQ(64, root.GetAttributeCount());
    EXPECT_STREQ(L"n63", root.GetAttributeName(63));
    EXPECT_STREQ(L"v63", root.GetAttributeValue(63));
    // On a valid node an index out of range, above or below, gives an empty string. An invalid
    // node gives null instead, as checked further down.
    EXPECT_STREQ(L"", root.GetAttributeName(64));
    EXPECT_STREQ(L"", root.GetAttributeValue(-1));
    wchar_t buffer[16];
    EXPECT_FALSE(root.CopyAttributeValue(L"n64", buffer, 16));  // past the 64 visible ones

    CSkinXmlNode child = root.GetChild();
    EXPECT_STREQ(L"B", child.GetName());
    EXPECT_FALSE(child.HasChildren());
    EXPECT_FALSE(child.GetSibling().IsValid());
    // The attribute is written as Name and found as NAME, so the lookup ignores case.
    EXPECT_TRUE(child.CopyAttributeValue(L"NAME", buffer, 16));
    EXPECT_STREQ(L"long value", buffer);
    wchar_t small[5];
    // The filler proves that the copy writes its own terminator. With room for 5 characters, "long
    // value" is cut to the four letters of "long" plus the terminator, and the call still returns
    // true.
    wmemset(small, L'#', 5);
    EXPECT_TRUE(child.CopyAttributeValue(L"name", small, 5));
    EXPECT_STREQ(L"long", small);
    EXPECT_FALSE(child.CopyAttributeValue(L"missing", buffer, 16));

    // A node without children yields an invalid node, and calls on that node must keep returning
    // null, false or another invalid node, so callers can chain them without a check at each step.
    CSkinXmlNode invalid = child.GetChild();
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_EQ(nullptr, invalid.GetName());
    EXPECT_EQ(nullptr, invalid.GetAttributeName(0));
    EXPECT_EQ(nullptr, invalid.GetAttributeValue(0));
    EXPECT_FALSE(invalid.HasAttributes());
    EXPECT_FALSE(invalid.HasChildren());
    EXPECT_FALSE(invalid.GetSibling().IsValid());
    EXPECT_FALSE(invalid.CopyAttributeValue(L"name", buffer, 16));
}

TEST_F(SkinXmlTest, ManyElementsAndDeepNesting) {
    std::wstring wide = L"<root>";
    for (int i = 0; i < 5000; ++i) wide += L"<i n=\"" + std::to_wstring(i) + L"\"/>";
    wide += L"</root>";
    CSkinXml xml;
    ASSERT_TRUE(LoadText(xml, wide));
    // The 5000 items plus the root element.
    EXPECT_EQ(5001u, xml.GetElementCount());
    int count = 0;
    wchar_t value[16];
    for (CSkinXmlNode node = xml.GetRoot().GetChild(); node.IsValid(); node = node.GetSibling()) {
        ASSERT_TRUE(node.CopyAttributeValue(L"n", value, 16));
        // The value of n equals the running count only if the siblings come in document order with
        // none lost or repeated.
        ASSERT_EQ(std::to_wstring(count), value);
        ++count;
    }
    EXPECT_EQ(5000, count);

    // Nesting costs no stack.
    const int depth = 100000;
    std::wstring deep;
    for (int i = 0; i < depth; ++i) deep += L"<d>";
    for (int i = 0; i < depth; ++i) deep += L"</d>";
    ASSERT_TRUE(LoadText(xml, deep)) << xml.GetLastErrorMessage();
    // The count is 100000 and not 105001, so the second load replaced the first document. The tree
    // is deliberately not dumped, since the recursion in Dump would need stack for each level.
    EXPECT_EQ(static_cast<unsigned long>(depth), xml.GetElementCount());
}

TEST_F(SkinXmlTest, FilesFromTheResourceFolderUpTo4MiB) {
    testsupport::ScratchDir dir;
    // The path is set through a static function and applies to the relative names passed to
    // LoadFromFile below.
    SkinUI::CSkinFileSource::SetResourcePath(dir.Path().c_str());
    // 0x400000 is 4194304 bytes. The four bytes of the element and 4194300 blanks hit that limit
    // exactly, and the next file exceeds it by a single byte.
    std::string exact = "<a/>" + std::string(0x400000 - 4, ' ');
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File(L"exact.xml"), exact));
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File(L"over.xml"), exact + " "));
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File(L"empty.xml"), ""));
    CreateDirectoryW(dir.File(L"sub").c_str(), nullptr);
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.File(L"sub\\skin.xml"), "\xEF\xBB\xBF<Window/>"));
    // A file of zero bytes is an error, although an empty UTF-8 buffer in memory loads. Both slash
    // directions must reach the file in the subfolder.
    struct Case {
        const wchar_t* name;
        bool loads;
        const wchar_t* message;
    } cases[] = {
        {L"exact.xml", true, L""},
        {L"over.xml", false, L"File too large"},
        {L"empty.xml", false, L"File is empty"},
        {L"missing.xml", false, L"Error opening file"},
        {L"sub\\skin.xml", true, L""},
        {L"sub/skin.xml", true, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSkinXml xml;
        EXPECT_EQ(c.loads, xml.LoadFromFile(c.name));
        EXPECT_STREQ(c.message, xml.GetLastErrorMessage());
    }
    // Later tests in the process must not go on resolving names against this test's scratch
    // folder.
    SkinUI::CSkinFileSource::SetResourcePath(L"");
}

TEST_F(SkinXmlTest, MutatedSkinFilesNeverCrashOrHang) {
    const std::string seed = Utf8(kSampleSkin);
    // A plain array of char, not a string literal, so sizeof gives the number of entries with no
    // hidden terminator. The zero byte is wanted as one of the inserted characters.
    const char inserts[] = {'<', '>', '/', '"', '\'', '&', '!', '?', '-', '=', ' ', ';', '\0', 'a'};
    const char* fragments[] = {"&amp;", "&lt", "<!--", "-->", "<?", "?>", "</", "/>", "=\"", "\xEF\xBB\xBF"};
    // The fixed seed makes each run produce the same documents, so a failing round can be
    // repeated.
    std::mt19937 random(20261212);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = seed;
        int edits = 1 + static_cast<int>(random() % 6);
        // Erasing or cutting can leave nothing, and the modulo by the size below would then divide
        // by zero.
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            size_t at = random() % bytes.size();
            switch (random() % 5) {
            case 0: bytes[at] = inserts[random() % sizeof(inserts)]; break;
            case 1: bytes.insert(at, 1, inserts[random() % sizeof(inserts)]); break;
            // Removes 1 to 8 bytes; erase stops at the end of the string, so a position near the
            // end needs no extra check.
            case 2: bytes.erase(at, 1 + random() % 8); break;
            case 3: bytes.insert(at, fragments[random() % (sizeof(fragments) / sizeof(fragments[0]))]); break;
            // Cuts the document at the chosen position, which leaves it empty when that position
            // is 0.
            default: bytes.resize(at); break;
            }
        }
        int encoding = SkinUI::SKINXML_ENCODING_UTF8;
        // Every seventh round declares the UTF-8 bytes to be UTF-16, which gives pairs of bytes
        // read as arbitrary units. Round 7 gets the little-endian mark, rounds 0 and 14 the
        // big-endian one.
        if (round % 7 == 0) {
            bytes = (round % 14 ? "\xFF\xFE" : "\xFE\xFF") + bytes;
            encoding = SkinUI::SKINXML_ENCODING_UTF16;
        }
        CSkinXml xml;
        if (!LoadBytes(xml, bytes, encoding)) {
            // A load that fails must say why; the round number in the output identifies the
            // document.
            ASSERT_NE(L'\0', xml.GetLastErrorMessage()[0]) << round;
            continue;
        }
        ++loaded;
        Dump(xml.GetRoot());  // walks every node and attribute
    }
    // Guards against a run in which no document loads and the tree walk above is never exercised.
    EXPECT_GT(loaded, 0);
}
