/*
 * Builds skins with CDialogBuilder from inline XML, files, a zip entry and module resources, and
 * checks the control tree that comes back. The fixture points the paint manager's static resource
 * path at a scratch folder, so skins and their includes are found there by bare name. A test
 * writes its files, calls Create, compares names or live counts, and then deletes the root itself,
 * unless it has handed the tree to a manager with AttachRoot. The live counter is shared by the
 * tests and goes back to zero in SetUp, which makes a leak show as a wrong number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/host_window.h"
#include "tests/uiframework/support/log_capture.h"
#include "tests/uiframework/support/message_pump.h"
#include "tests/uiframework/support/stack_meter.h"
#include "tests/uiframework/support/window_capture.h"
#include "tests/uiframework/support/zip_builder.h"
#include "uiframework/core/base/framework_log.h"
#include "uiframework/core/base/text_conversion.h"
#include "uiframework/core/controls/container.h"
#include "uiframework/core/controls/control.h"
#include "uiframework/core/controls/control_factory.h"
#include "uiframework/core/markup/dialog_builder.h"
#include "uiframework/core/markup/skin_build_scope.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/resources/resource_registry.h"

using namespace SkinUI;

namespace {

// Cuts each wide character down to one char. That is enough for the ASCII skins here, and the
// result goes only into failure messages.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// A control that counts the live instances, so that a test sees what the
// builder deleted and what it leaked.
class CountedControl : public CControlUI {
public:
    CountedControl() { ++s_live; }
    ~CountedControl() override { --s_live; }
    const wchar_t* GetClass() const override { return L"CountedUI"; }
    // Static because the builder makes the instances itself and the test has no other handle on
    // them. A control on the test's own stack counts as well.
    static int s_live;
};
int CountedControl::s_live = 0;

// Registered as "CCountedUI", while the skins write the tag as Counted. The caller owns the new
// control.
CControlUI* CreateCounted() { return new CountedControl; }

// Stands in for an application that supplies its own controls. It makes one for Banner and answers
// null for anything else, which leaves the element unknown. A control it returns joins the tree
// and dies with the root.
class Callback : public IDialogBuilderCallback {
public:
    CControlUI* CreateControl(const wchar_t* className) override {
        // Recorded before the decision, so that names it declines show up in the list too.
        asked.push_back(className);
        if (std::wstring(className) == L"Banner") return new CountedControl;
        return nullptr;
    }
    std::vector<std::wstring> asked;
};

// Writes skin files into a scratch folder that is the resource folder for
// the test, and puts the old folder back afterwards.
class DialogBuilderTest : public ::testing::Test {
protected:
    // The old path has to be read before it is overwritten, since the setting is static and would
    // otherwise be lost to the tests that run later.
    void SetUp() override {
        CControlFactory::GetInstance()->RegisterControl(L"CCountedUI", &CreateCounted);
        m_oldPath = CPaintManagerUI::GetResourcePath();
        CPaintManagerUI::SetResourcePath(m_dir.Path().c_str());
        CountedControl::s_live = 0;
    }
    void TearDown() override { CPaintManagerUI::SetResourcePath(m_oldPath.c_str()); }
    // A failed write marks the test as failed, but ASSERT_TRUE returns only from this helper, so
    // the calling test still runs on.
    void Put(const wchar_t* name, const std::string& text) {
        ASSERT_TRUE(testsupport::WriteFileBytes(m_dir.File(name), text));
    }
    // The names of the root's children in order.
    static std::vector<std::wstring> ChildNames(CControlUI* root) {
        std::vector<std::wstring> names;
        auto* container = static_cast<IContainerUI*>(root->GetInterface(L"IContainer"));
        // A control that is no container gives an empty list, so a comparison with expected names
        // fails without a null pointer being followed.
        if (container == nullptr) return names;
        for (int i = 0; i < container->GetCount(); ++i) names.push_back(container->GetItemAt(i)->GetName().GetData());
        return names;
    }

    // TearDown runs before the fixture's members are destroyed, so the resource path no longer
    // points at this folder when the object goes.
    testsupport::ScratchDir m_dir;
    std::wstring m_oldPath;
};

TEST_F(DialogBuilderTest, BuildsNestedControlsInDocumentOrder) {
    CDialogBuilder builder;
    // No parent is passed, so the first top-level control becomes the result and "second" is not
    // part of the tree.
    CControlUI* root = builder.Create(
        L"<Window><Container name=\"root\"><Control name=\"a\"/><Container name=\"inner\"><Control name=\"b\"/>"
        L"</Container></Container><Control name=\"second\"/></Window>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), L"root");
    EXPECT_STREQ(root->GetClass(), L"ContainerUI");
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"a", L"inner"}));
    // Index 1 is "inner", because "a" was written first and holds index 0.
    CControlUI* innerControl = static_cast<IContainerUI*>(root->GetInterface(L"IContainer"))->GetItemAt(1);
    EXPECT_EQ(ChildNames(innerControl), (std::vector<std::wstring>{L"b"}));
    delete root;
}

// Shows the precedence with two controls. The first has only its own name, so tooltip and userdata
// stay as the Default set them. The second has no name and keeps "default", its own userdata
// "mine" replaces "d", and its style's tooltip replaces the one from the Default.
TEST_F(DialogBuilderTest, DefaultAttributesComeBeforeTheElementsOwn) {
    CPaintManagerUI pm;
    CDialogBuilder builder;
    // A Default or Style value is itself a list of attributes. Its inner quotes are written as
    // &quot; so that they do not end the outer value.
    CControlUI* root = builder.Create(
        L"<Window><Default name=\"Control\" value=\"tooltip=&quot;from default&quot; name=&quot;default&quot; "
        L"userdata=&quot;d&quot;\"/><Style name=\"tip\" value=\"tooltip=&quot;from style&quot;\"/>"
        L"<Container><Control name=\"own\"/><Control userdata=\"mine\" style=\"tip\"/></Container></Window>",
        nullptr, nullptr, &pm);
    ASSERT_NE(root, nullptr);
    auto* container = static_cast<IContainerUI*>(root->GetInterface(L"IContainer"));
    ASSERT_EQ(container->GetCount(), 2);
    CControlUI* first = container->GetItemAt(0);
    EXPECT_EQ(first->GetName(), L"own");
    EXPECT_EQ(first->GetToolTip(), L"from default");
    EXPECT_EQ(first->GetUserData(), L"d");
    CControlUI* second = container->GetItemAt(1);
    EXPECT_EQ(second->GetName(), L"default");
    EXPECT_EQ(second->GetUserData(), L"mine");
    EXPECT_EQ(second->GetToolTip(), L"from style");
    // The manager is lent only while the attributes are read; the parent
    // link the container made stays.
    EXPECT_EQ(first->GetManager(), nullptr);
    EXPECT_EQ(first->GetParent(), root);
    delete root;
}

// The factory knows Container and Counted, so the callback hears only of Buton and Banner. Buton
// is declined and its child "lost" goes with it, although Control is a known class.
TEST_F(DialogBuilderTest, UnknownElementsAreSkippedWithTheirChildrenAndTheCallbackIsAsked) {
    Callback callback;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(
        L"<Window><Container><Buton name=\"typo\"><Control name=\"lost\"/></Buton><Counted name=\"c\"/>"
        L"<Banner name=\"banner\"/></Container></Window>",
        nullptr, &callback);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"c", L"banner"}));
    // Only names the factory does not know reach the callback, by tag.
    EXPECT_EQ(callback.asked, (std::vector<std::wstring>{L"Buton", L"Banner"}));
    // One instance came from the factory for "c" and one from the callback for "banner". Deleting
    // the root must free both, whoever made them.
    EXPECT_EQ(CountedControl::s_live, 2);
    delete root;
    EXPECT_EQ(CountedControl::s_live, 0);
}

TEST_F(DialogBuilderTest, AChildOfAPlainControlIsDeletedNotLeaked) {
    CDialogBuilder builder;
    CControlUI* root = builder.Create(L"<Window><Counted name=\"p\"><Counted/><Counted/></Counted></Window>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), L"p");
    // The one left is "p" itself. Its two children have no container to take them, so they must be
    // gone by the time Create returns.
    EXPECT_EQ(CountedControl::s_live, 1);
    delete root;

    // This one lives on the stack and is passed as the parent. It cannot hold children, so Create
    // has nothing to return, and the live count of 1 below is this object alone.
    CountedControl plain;
    CDialogBuilder second;
    EXPECT_EQ(second.Create(L"<Window><Counted/></Window>", nullptr, nullptr, nullptr, &plain), nullptr);
    EXPECT_EQ(CountedControl::s_live, 1);
}

TEST_F(DialogBuilderTest, WithoutAParentOnlyTheFirstTopLevelControlIsKept) {
    Put(L"pair.xml", "<Window><Counted name=\"i1\"/><Counted name=\"i2\"/></Window>");
    struct Case {
        const wchar_t* skin;
        const wchar_t* expectedRoot;
    };
    // In the second case the include offers i1, i2, i1, i2 before "b" is reached, and still only
    // the first i1 may stay. In the third the root is already taken, so nothing from the file is
    // kept.
    const Case cases[] = {
        {L"<Window><Counted name=\"a\"/><Counted name=\"b\"/><Counted name=\"c\"/></Window>", L"a"},
        {L"<Window><Include source=\"pair.xml\" count=\"2\"/><Counted name=\"b\"/></Window>", L"i1"},
        {L"<Window><Counted name=\"a\"/><Include source=\"pair.xml\"/></Window>", L"a"},
    };
    for (const Case& c : cases) {
        CDialogBuilder builder;
        CControlUI* root = builder.Create(c.skin);
        ASSERT_NE(root, nullptr) << Narrow(c.skin);
        EXPECT_EQ(root->GetName(), c.expectedRoot) << Narrow(c.skin);
        // Checked before the delete: one live instance is the root, so the surplus controls were
        // already freed inside Create.
        EXPECT_EQ(CountedControl::s_live, 1) << Narrow(c.skin);
        delete root;
    }
}

// A count of 3 adds p1 and p2 three times over, between "before" and "after". The include without
// a source and the one whose file is missing add nothing, and "after" is still built.
TEST_F(DialogBuilderTest, IncludeAddsTheOtherFilesControlsToTheCurrentParent) {
    Put(L"part.xml", "<Window><Default name=\"Counted\" value=\"userdata=&quot;part&quot;\"/>"
                     "<Counted name=\"p1\"/><Counted name=\"p2\"/></Window>");
    CPaintManagerUI pm;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(
        L"<Window><Container name=\"root\"><Control name=\"before\"/><Include source=\"part.xml\" count=\"3\"/>"
        L"<Include/><Include source=\"missing.xml\"/><Control name=\"after\"/></Container></Window>",
        nullptr, nullptr, &pm);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"before", L"p1", L"p2", L"p1", L"p2", L"p1", L"p2",
                                                           L"after"}));
    // The included file's global elements reached the manager.
    EXPECT_STREQ(pm.GetDefaultAttributes(L"Counted"), L"userdata=\"part\"");
    // Index 1 is the first p1. Its userdata comes from the Default in part.xml, so a global
    // element already works for the controls that follow it in the same included file.
    EXPECT_EQ(static_cast<IContainerUI*>(root->GetInterface(L"IContainer"))->GetItemAt(1)->GetUserData(), L"part");
    delete root;
    EXPECT_EQ(CountedControl::s_live, 0);
}

TEST_F(DialogBuilderTest, ASelfIncludingFileStops) {
    // Directly, through a second file, and as a chain of distinct names
    // deeper than the bound.
    Put(L"self.xml", "<Window><Counted/><Include source=\"SELF.xml\" count=\"3\"/></Window>");
    // Each of the two files asks for the other twice, so without the check for open files the work
    // would double at each level and never end.
    Put(L"ping.xml", "<Window><Counted/><Include source=\"pong.xml\" count=\"2\"/></Window>");
    Put(L"pong.xml", "<Window><Counted/><Include source=\"ping.xml\" count=\"2\"/></Window>");
    // Five files more than the bound allows, so the chain is cut by the depth and not by running
    // out of files. The last one names a file that is never written.
    const int levels = CDialogBuilder::kMaxIncludeDepth + 5;
    for (int i = 0; i < levels; ++i) {
        std::string text = "<Window><Counted/><Include source=\"chain" + std::to_string(i + 1) + ".xml\"/></Window>";
        Put((L"chain" + std::to_wstring(i) + L".xml").c_str(), text);
    }
    struct Case {
        const wchar_t* skin;
        int expectedChildren;
    };
    // Each file that is read adds one Counted. self.xml is read once, and its three includes of
    // SELF.xml are refused because case does not matter. ping.xml gives 1 and its two includes of
    // pong.xml give 2, while each pong.xml has its way back to ping.xml refused. The chain gives
    // one control per level down to the bound.
    const Case cases[] = {
        {L"<Window><Container><Include source=\"self.xml\"/></Container></Window>", 1},
        {L"<Window><Container><Include source=\"ping.xml\"/></Container></Window>", 1 + 2},
        {L"<Window><Container><Include source=\"chain0.xml\"/></Container></Window>", CDialogBuilder::kMaxIncludeDepth},
    };
    for (const Case& c : cases) {
        CDialogBuilder builder;
        CControlUI* root = builder.Create(c.skin);
        ASSERT_NE(root, nullptr) << Narrow(c.skin);
        EXPECT_EQ(static_cast<IContainerUI*>(root->GetInterface(L"IContainer"))->GetCount(), c.expectedChildren)
            << Narrow(c.skin);
        delete root;
        EXPECT_EQ(CountedControl::s_live, 0);
    }
}

// Containers nested levels deep, each named "d<its depth>", all filling the
// window with one colour.
std::wstring NestedSkin(int levels) {
    std::wstring skin = L"<Window>";
    // The outermost layout is d0, so the number in a name is also the depth of that control, and a
    // lookup by name tells how deep the tree goes.
    for (int i = 0; i < levels; ++i)
        skin += L"<VerticalLayout name=\"d" + std::to_wstring(i) + L"\" bkcolor=\"#FF204060\" bordersize=\"1\">";
    for (int i = 0; i < levels; ++i) skin += L"</VerticalLayout>";
    return skin + L"</Window>";
}

// Every walk over a window's tree (layout, painting, hit tests, deletion)
// recurses once per level, on worker threads too: the builder stops at a
// depth whose tree all of them handle within a small stack.
TEST_F(DialogBuilderTest, DeepNestingStopsAtTheBoundAndTheDeepestTreeLivesOnASmallStack) {
    // The level count must be larger than the bound plus one, or the missing next level would
    // prove nothing.
    const std::wstring skin = NestedSkin(1800);
    const int bound = CDialogBuilder::kMaxNestingDepth;
    skinuitest::FrameworkLogCapture log;
    // These start with the values that fail, so leaving the lambda early cannot pass for success.
    bool deepestBuilt = false, deeperBuilt = true;
    uint32_t painted = 0;
    // Build, layout, painting, hit test and deletion all happen inside the lambda, so the measured
    // figure covers the deepest of these walks.
    const size_t used = skinuitest::MeasureStackUse([&] {
        // Declared before the host window and so destroyed after it. The attached tree goes with
        // the manager, still inside the measured part.
        CPaintManagerUI pm;
        skinuitest::HostWindow host(pm, 120, 80);
        CDialogBuilder builder;
        CControlUI* root = builder.Create(skin.c_str(), nullptr, nullptr, &pm);
        if (root == nullptr || !pm.AttachRoot(root)) return;
        CControlUI* deepest = pm.FindControl((L"d" + std::to_wstring(bound)).c_str());
        // The root d0 has depth 0, so the control named after the bound must report exactly the
        // bound.
        deepestBuilt = deepest != nullptr && CDialogBuilder::DepthOf(deepest) == bound;
        deeperBuilt = pm.FindControl((L"d" + std::to_wstring(bound + 1)).c_str()) != nullptr;
        ::ShowWindow(host.Get(), SW_SHOWNOACTIVATE);
        ::UpdateWindow(host.Get());
        ::SetWindowPos(host.Get(), nullptr, 0, 0, 160, 90, SWP_NOZORDER | SWP_NOACTIVATE);
        ::UpdateWindow(host.Get());
        ::SendMessageW(host.Get(), WM_MOUSEMOVE, 0, MAKELPARAM(80, 40));
        // The window has been resized to 160 by 90 by now, which puts the sampled point 80,45 in
        // its middle. An invalid capture leaves painted at 0, and the colour check then fails.
        const skinuitest::WindowPixels capture = skinuitest::CaptureClient(host.Get());
        if (capture.IsValid()) painted = capture.RgbAt(80, 45);
    });  // the manager deletes the tree here
    EXPECT_TRUE(deepestBuilt);
    EXPECT_FALSE(deeperBuilt);
    // The layouts' bkcolor #FF204060 without its alpha byte.
    EXPECT_EQ(painted, 0x204060u);
    // A reading of zero would mean nothing was measured, and the upper limit below would then hold
    // for no reason.
    EXPECT_GT(used, 0u);
    EXPECT_LT(used, 256u * 1024) << "stack bytes";
    // One line is expected however many levels lie beyond the bound, because the first refused
    // element takes all its descendants with it.
    EXPECT_EQ(log.Count("skipped: nested deeper than " + std::to_string(bound) + " controls"), 1) << log.Text();
}

// An Include's count and everything nested includes multiply are bounded:
// the count is cut, a file that cannot be read is tried once, and the whole
// build stops making controls and including files at its budget.
TEST_F(DialogBuilderTest, IncludeCountsAndTheWorkOfABuildAreBounded) {
    Put(L"one.xml", "<Window><Counted/></Window>");
    // Included 256 times, this file would ask for 256 x 256 = 65536 reads of one.xml.
    Put(L"fan.xml", "<Window><Include source=\"one.xml\" count=\"256\"/></Window>");
    std::string hundred = "<Window>";
    for (int i = 0; i < 100; ++i) hundred += "<Counted/>";
    Put(L"hundred.xml", hundred + "</Window>");
    struct Case {
        const char* what;
        const wchar_t* include;
        int expectedLive;
        const char* expectedLog;
        int expectedLogCount;
    };
    // The third case may read 256 files: one is fan.xml, which leaves 255 reads of one.xml with
    // one control each. The fourth asks for 100 x 100 = 10000 controls. Its budget of 5000 is
    // spent after about 50 files, well before the file budget, and one of the 5000 is the
    // Container, so 4999 Counted remain.
    const Case cases[] = {
        {"missing file", L"<Include source=\"absent.xml\" count=\"2000000000\"/>", 0,
         "cannot load absent.xml", 1},
        {"large count", L"<Include source=\"one.xml\" count=\"20000\"/>", CDialogBuilder::kMaxIncludeCount,
         "count 20000 cut to 256", 1},
        // One fan.xml and what its includes may still read.
        {"counts that multiply", L"<Include source=\"fan.xml\" count=\"256\"/>",
         CSkinBuildScope::kMaxIncludedFiles - 1, "refused: the skin includes more than 256 files", 1},
        // Every control counts, the container too.
        {"many controls", L"<Include source=\"hundred.xml\" count=\"100\"/>", CSkinBuildScope::kMaxControls - 1,
         "refused: the skin makes more than 5000 controls", 1},
    };
    for (const Case& c : cases) {
        skinuitest::FrameworkLogCapture log;
        CDialogBuilder builder;
        // The skin around the include is given as text, so it uses up none of the budget for
        // included files.
        const std::wstring skin = std::wstring(L"<Window><Container>") + c.include + L"</Container></Window>";
        CControlUI* root = builder.Create(skin.c_str());
        // Running out of a budget does not fail the build: what was made up to then is returned
        // and has to be deleted as usual.
        ASSERT_NE(root, nullptr) << c.what;
        EXPECT_EQ(CountedControl::s_live, c.expectedLive) << c.what;
        EXPECT_EQ(log.Count(c.expectedLog), c.expectedLogCount) << c.what << "\n" << log.Text();
        delete root;
        EXPECT_EQ(CountedControl::s_live, 0) << c.what;
    }
}

// A style that expands hundreds of others, given to thousands of controls:
// the whole build expands a bounded number of styles, then reads the names
// as plain values. (Every style lookup writes the log: this build runs
// without one; the budget's log line is the scope's test.)
TEST_F(DialogBuilderTest, TheStylesABuildExpandsAreBounded) {
    skinuitest::Watchdog watchdog(120000, "styles on thousands of controls");
    std::string skin = "<Window>";
    // Style s3, for example, holds a0="s0" to a9="s9" and then width="4". Each style thus names
    // all ten, itself included, so expanding one leads on to the others. The width stands last, so
    // a style's own width is the one that remains.
    for (int i = 0; i < 10; ++i) {
        skin += "<Style name=\"s" + std::to_string(i) + "\" value=\"";
        for (int j = 0; j < 10; ++j) skin += "a" + std::to_string(j) + "=&quot;s" + std::to_string(j) + "&quot; ";
        skin += "width=&quot;" + std::to_string(i + 1) + "&quot;\"/>";
    }
    skin += "<Container>";
    // With the container this makes 3001 controls, below the control budget of 5000, so the limit
    // met here is the one on styles.
    for (int i = 0; i < 3000; ++i) skin += "<Counted style=\"s0\"/>";
    skin += "</Container></Window>";
    Put(L"styled.xml", skin);
    CPaintManagerUI pm;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(L"styled.xml", nullptr, nullptr, &pm);
    ASSERT_NE(root, nullptr);
    auto* container = static_cast<IContainerUI*>(root->GetInterface(L"IContainer"));
    ASSERT_EQ(container->GetCount(), 3000);
    // The first control got its style; the last one's name stayed a value.
    EXPECT_EQ(container->GetItemAt(0)->GetFixedWidth(), 1);
    // The budget of 20000 expansions leaves fewer than 7 for each of 3000 controls, and one s0
    // needs more. It is spent long before the last control, whose style attribute is then stored
    // as a custom attribute and sets no width.
    EXPECT_EQ(container->GetItemAt(2999)->GetFixedWidth(), 0);
    EXPECT_STREQ(container->GetItemAt(2999)->GetCustomAttribute(L"style"), L"s0");
    delete root;
}

TEST_F(DialogBuilderTest, TheLogNamesNumericSourcesAndSkippedIncludes) {
    Put(L"loop.xml", "<Window><Include source=\"loop.xml\"/><Control/></Window>");
    // Must exist before the builders run, as it is the source of the text searched at the end.
    skinuitest::FrameworkLogCapture log;
    CDialogBuilder numeric;
    // The number travels inside the pointer, so the log has to print it as #4242 and must not read
    // it as a string.
    EXPECT_EQ(numeric.Create(MAKEINTRESOURCEW(4242), L"NOSUCHTYPE"), nullptr);
    CDialogBuilder looping;
    // The refused include does not stop the Control after it from being built, so there may be a
    // root to delete.
    delete looping.Create(L"loop.xml");
    const std::string text = log.Text();
    EXPECT_NE(text.find("CDialogBuilder::Create:#4242, NOSUCHTYPE"), std::string::npos) << text;
    EXPECT_NE(text.find("CDialogBuilder Include loop.xml skipped"), std::string::npos) << text;
}

TEST_F(DialogBuilderTest, ARegisteredSkinIdIsReadFromItsPath) {
    Put(L"registered.xml", "<Window><Counted name=\"from path\"/></Window>");
    // The id is not a file name. It leads to registered.xml, which is then looked for in the
    // scratch folder. The registry is a shared instance, so pick an id that no other test uses.
    ASSERT_EQ(CResourceRegistry::GetInstance()->LoadResource(
                  L"<Resource><Xml id=\"builder.registered\" path=\"registered.xml\"/></Resource>", nullptr),
              1);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(L"builder.registered");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), L"from path");
    delete root;
}

TEST_F(DialogBuilderTest, MissingAndBrokenDocumentsGiveNull) {
    // In order: an empty source, a file that does not exist, a wrong end tag, a lone bracket, and
    // a well-formed Window with no control in it. The last one parses but has nothing to return.
    const wchar_t* sources[] = {L"", L"absent.xml", L"<Window><Control></Window>", L"<", L"<Window/>"};
    for (const wchar_t* source : sources) {
        CDialogBuilder builder;
        EXPECT_EQ(builder.Create(source), nullptr) << Narrow(source);
    }
    CDialogBuilder none;
    EXPECT_EQ(none.Create(nullptr), nullptr);
    CDialogBuilder broken;
    // A document that fails to parse also leaves a message on the builder that tried it.
    EXPECT_EQ(broken.Create(L"<Window><Control></Window>"), nullptr);
    EXPECT_STRNE(broken.GetLastErrorMessage(), L"");
}

// Every prefix of a skin and every single-character change of it at each
// position: whatever the parser accepts is built, nothing crashes or leaks.
TEST_F(DialogBuilderTest, MutatedSkinsNeverCrashOrLeak) {
    // Includes itself, so the variants that still reach it run through the refusal of open files
    // as well.
    Put(L"inc.xml", "<Window><Counted name=\"i\"/><Include source=\"inc.xml\"/></Window>");
    const std::wstring skin =
        L"<Window size=\"100,80\" caption=\"0,0,0,20\"><Font id=\"0\" name=\"Arial\" size=\"12\"/>"
        L"<Default name=\"Counted\" value=\"name=&quot;x&quot;\"/><Style name=\"s\" value=\"width=&quot;5&quot;\"/>"
        L"<Container name=\"root\"><Counted name=\"a\" style=\"s\"/><Include source=\"inc.xml\" count=\"2\"/>"
        L"<Container><Counted/></Container></Container></Window>";
    const wchar_t replacements[] = {L'<', L'>', L'"', L'/', L'=', L'&', L'x', L' '};
    // One manager serves all variants, so what an earlier variant registered can still be there
    // when a later one is built. The host window lets the attributes of the Window element take
    // effect.
    CPaintManagerUI pm;
    skinuitest::HostWindow host(pm);
    int built = 0;
    // Runs one step past the last character: that round adds the whole skin unchanged. Each
    // earlier position gives ten variants, namely the prefix, the skin without that character, and
    // eight replacements.
    for (size_t i = 0; i <= skin.size(); ++i) {
        std::vector<std::wstring> variants = {skin.substr(0, i)};
        if (i < skin.size()) {
            variants.push_back(skin.substr(0, i) + skin.substr(i + 1));
            for (wchar_t ch : replacements) {
                std::wstring changed = skin;
                changed[i] = ch;
                variants.push_back(changed);
            }
        }
        for (const std::wstring& variant : variants) {
            CDialogBuilder builder;
            CControlUI* root = builder.Create(variant.c_str(), nullptr, nullptr, &pm);
            if (root != nullptr) ++built;
            delete root;
            // Stops at the first leak, since the count would stay wrong for all variants after it.
            // Deleting a null root above does nothing.
            ASSERT_EQ(CountedControl::s_live, 0) << Narrow(variant);
        }
    }
    // Without this the test would also pass if the parser turned down every variant.
    EXPECT_GT(built, 0);
}

TEST_F(DialogBuilderTest, BuildsFromAZipEntryAndLaysTheTreeOut) {
    skinuitest::ZipTestEntry skin;
    skin.name = "skins/main.xml";
    skin.data = "<Window size=\"200,100\"><VerticalLayout name=\"root\" inset=\"10,10,10,10\">"
                "<Control name=\"top\" height=\"30\"/><Include source=\"skins/row.xml\"/></VerticalLayout></Window>";
    skin.deflate = true;
    skinuitest::ZipTestEntry row;
    row.name = "skins/row.xml";
    row.data = "<Window><HorizontalLayout name=\"row\"><Control name=\"left\" width=\"50\"/>"
               "<Control name=\"right\"/></HorizontalLayout></Window>";
    // Static, so the bytes handed over by pointer stay valid until the program ends, whoever still
    // reads them.
    static const std::string zip = skinuitest::BuildZip({skin, row});
    ASSERT_TRUE(CPaintManagerUI::SetResourceZip(zip.data(), static_cast<unsigned long>(zip.size()), nullptr));

    CPaintManagerUI pm;
    skinuitest::HostWindow host(pm, 200, 100);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(L"skins/main.xml", nullptr, nullptr, &pm);
    // Comes before the first check of the root, so a failing ASSERT cannot leave the zip set for
    // the tests that follow.
    CPaintManagerUI::SetResourceZip(L"", false, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetClass(), L"VerticalLayoutUI");
    EXPECT_EQ(pm.GetInitSize().cx, 200);
    // From here on the manager owns the tree, so there is no delete at the end. Attaching also
    // makes the controls available to FindControl.
    ASSERT_TRUE(pm.AttachRoot(root));
    root->SetPos(RECT{0, 0, 200, 100});
    struct Expected {
        const wchar_t* name;
        RECT pos;
    };
    // The inset of 10 turns 200 by 100 into the area 10,10 to 190,90. The top control takes 30 in
    // height, so it ends at 40 and the row gets the rest down to 90. In the row, left takes 50 in
    // width and ends at 60, and right fills up to 190.
    const Expected expected[] = {
        {L"top", {10, 10, 190, 40}},
        {L"row", {10, 40, 190, 90}},
        {L"left", {10, 40, 60, 90}},
        {L"right", {60, 40, 190, 90}},
    };
    for (const Expected& e : expected) {
        CControlUI* control = pm.FindControl(e.name);
        ASSERT_NE(control, nullptr) << Narrow(e.name);
        const RECT pos = control->GetPos();
        EXPECT_TRUE(EqualRect(&pos, &e.pos)) << Narrow(e.name) << ": " << pos.left << "," << pos.top << ","
                                             << pos.right << "," << pos.bottom;
    }
}

}  // namespace

namespace {

TEST_F(DialogBuilderTest, BuildsFromAModuleResourceWithIncludesOfTheSameType) {
    CDialogBuilder builder;
    // The resource type applies to the includes as well: their sources are numbers looked up under
    // the same SKINXML type.
    CControlUI* root = builder.Create(MAKEINTRESOURCEW(2001), L"SKINXML");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), L"root");
    // 2002 twice; its include of 2001 would build the window inside itself.
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"r1", L"r2", L"r2"}));
    delete root;

    // An include that is no resource id builds nothing, its siblings all the same.
    CDialogBuilder named;
    root = named.Create(MAKEINTRESOURCEW(2003), L"SKINXML");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ChildNames(root), (std::vector<std::wstring>{L"r3", L"r4"}));
    delete root;

    CDialogBuilder wrongType;
    // The type is part of the lookup: an existing id is not found under another type, nor when no
    // type is given.
    EXPECT_EQ(wrongType.Create(MAKEINTRESOURCEW(2001), L"OTHERTYPE"), nullptr);
    CDialogBuilder noType;
    EXPECT_EQ(noType.Create(MAKEINTRESOURCEW(2001)), nullptr);
}

}  // namespace
