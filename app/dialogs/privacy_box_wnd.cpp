/*
 * Asks for consent to the privacy terms in a modal box that is sized to its texts. The constructor
 * stores the texts and creates the window; InitWindow looks up the skin's controls, fills them and
 * hands over to one of two layouts, which measure the texts, stack the controls downwards and
 * resize the window to the height reached. Control pointers may be null, and each layout then goes
 * on without that control. OnClick reports to analytics first, then closes the box with 1 or 2, or
 * opens a policy page and leaves the box up.
 */
#include "app/dialogs/privacy_box_wnd.h"

#include <algorithm>

#include "app/dialogs/dialog_analytics.h"
#include "app/dialogs/dialog_controls.h"
#include "foundation/log/simple_log.h"
#include "installer/browsers.h"
#include "installer/ixo_mgr.h"
#include "installer/lang_table.h"
#include "uiframework/controls/button.h"
#include "uiframework/controls/label.h"
#include "uiframework/core/render/render_engine.h"

using SkinUI::CButtonUI;
using SkinUI::CControlUI;
using SkinUI::CLabelUI;

namespace {

const char kPopName[] = "privacy_policy";

// The narrow design: texts are counted in lines of 195 pixels, 20 high, on
// a box 248 wide whose texts stand 200 wide at x 24.
const int kNarrowWidth = 248;
const int kNarrowLine = 195;
const int kLineHeight = 20;
// The wide design: texts stand 382 wide at x 32.
const int kWideWidth = 430;
const int kWideLine = 382;

// A missing control gives an empty text, which TextWidth then counts as 0 wide.
std::wstring TextOf(CControlUI* control)
{
    return control ? std::wstring(control->GetText().GetData()) : std::wstring();
}

// A negative width or height leaves that measure as it is: the narrow link rows set position and
// width but pass -1 to keep the height the control already has.
void Place(CControlUI* control, int x, int y, int width, int height)
{
    if (!control) return;
    control->SetFixedXY({x, y});
    if (width >= 0) control->SetFixedWidth(width);
    if (height >= 0) control->SetFixedHeight(height);
}

}  // namespace

// Clicks are mapped without a control name; OnClick tells the buttons apart by the sender's name.
SKINUI_BEGIN_MESSAGE_MAP(CPrivacyBoxWnd, SkinUI::WindowImplBase)
    SKINUI_ON_NOTIFY(L"click", L"", &CPrivacyBoxWnd::OnClick)
SKINUI_END_MESSAGE_MAP()

CPrivacyBoxWnd::CPrivacyBoxWnd(IxoMgr& mgr, const LangTable& lang, HWND parent, const std::wstring& title,
                               const std::wstring& content, const std::wstring& agreeText, int design,
                               const std::wstring& notAgreeText, IDialogAnalytics& analytics)
    : m_wstrTitle(title),
      m_wstrContent(content),
      m_wstrBtnAgreeInstall(agreeText),
      m_wstrBtnNotAgree(notAgreeText),
      m_design(design),
      m_mgr(mgr),
      m_lang(lang),
      m_analytics(analytics)
{
    LogDialogText("[INFO] wstrTitle = %s", m_wstrTitle);
    LogDialogText("[INFO] wstrContent = %s", m_wstrContent);
    LogDialogText("[INFO] m_wstrBtnAgreeInstall = %s", m_wstrBtnAgreeInstall);
    LogDialogText("[INFO] m_wstrBtnNotAgree = %s", m_wstrBtnNotAgree);
    // Must stay the last step: creating the window runs InitWindow, which already reads the texts,
    // the design and the references set above.
    Create(parent, L"privacybox", kDialogStyle, 0);
}

const wchar_t* CPrivacyBoxWnd::GetWndClassName() const { return L"ixo_privacybox"; }

SkinUI::CUIString CPrivacyBoxWnd::GetSkinSource() { return SkinUI::CUIString(L"privacybox.xml"); }

LRESULT CPrivacyBoxWnd::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&)
{
    return DialogHitTest(m_hWnd, m_pm, lParam);
}

void CPrivacyBoxWnd::InitWindow()
{
    // The view is reported while the window is being created and is still hidden, not when it is
    // shown.
    m_analytics.Track("pop_view", "page", "Privacy_Policy");

    m_pLblContent = FindDialogControl<CLabelUI>(m_pm, L"lbl_content", L"Label");
    m_pLblTitle = FindDialogControl<CLabelUI>(m_pm, L"lbl_title", L"Label");
    m_pBtnAgreeInstall = FindDialogControl<CButtonUI>(m_pm, L"btn_agree_install", L"Button");
    m_pBtnNotAgree = FindDialogControl<CButtonUI>(m_pm, L"btn_not_agree", L"Button");
    m_pBtnPrivacy = FindDialogControl<CButtonUI>(m_pm, L"box_btn_privacy", L"Button");
    m_pLblAnd = FindDialogControl<CLabelUI>(m_pm, L"box_lbl_and", L"Label");
    m_pLblTail = FindDialogControl<CLabelUI>(m_pm, L"box_lbl_tail", L"Label");
    m_pBtnEula = FindDialogControl<CButtonUI>(m_pm, L"box_btn_eula", L"Button");

    // The list needs one element type, so the two link buttons are cast to their label base. A
    // null pointer stays null through the cast and is skipped in the loop.
    for (CLabelUI* text : {m_pLblContent, static_cast<CLabelUI*>(m_pBtnPrivacy), m_pLblAnd,
                           static_cast<CLabelUI*>(m_pBtnEula), m_pLblTail}) {
        if (text) text->SetAttribute(L"textcolor", L"#3c3c3c");
    }
    // The fonts are set before a layout runs, because TextWidth measures in the font the control
    // has at that moment.
    if (m_pBtnAgreeInstall) m_pBtnAgreeInstall->SetFont(3);
    if (m_pBtnNotAgree) m_pBtnNotAgree->SetFont(3);

    if (m_pLblTitle) m_pLblTitle->SetText(m_wstrTitle.c_str());
    if (m_pLblContent) m_pLblContent->SetText(m_wstrContent.c_str());
    if (m_pBtnAgreeInstall) m_pBtnAgreeInstall->SetText(m_wstrBtnAgreeInstall.c_str());
    if (m_pBtnNotAgree) m_pBtnNotAgree->SetText(m_wstrBtnNotAgree.c_str());
    // The link texts must be in the controls before the layouts, which read them back with TextOf
    // to measure them. An empty tail is a normal case: the layouts hide its label.
    if (m_pBtnPrivacy) m_pBtnPrivacy->SetText(m_lang.GetStringOrEmpty(L"privacy_wnd_privacy").c_str());
    if (m_pLblAnd) m_pLblAnd->SetText(m_lang.GetStringOrEmpty(L"privacy_wnd_and").c_str());
    if (m_pLblTail) m_pLblTail->SetText(m_lang.GetStringOrEmpty(L"privacy_wnd_tip_tail").c_str());
    if (m_pBtnEula) m_pBtnEula->SetText(m_lang.GetString(L"privacy_wnd_eula").c_str());

    // LayoutWide styles the do-not-agree button itself, so the link styling below is for the
    // narrow box alone.
    if (m_design == kWideDesign) {
        LayoutWide();
        return;
    }
    // In the narrow design "do not agree" is a plain link in the bottom-left corner.
    if (m_pBtnNotAgree) {
        m_pBtnNotAgree->SetNormalImage(L"");
        m_pBtnNotAgree->SetHotImage(L"");
        m_pBtnNotAgree->SetPushedImage(L"");
        m_pBtnNotAgree->SetDisabledImage(L"");
        m_pBtnNotAgree->SetAttribute(L"bkcolor", L"#00000000");
        m_pBtnNotAgree->SetAttribute(L"textcolor", L"#ff999999");
        m_pBtnNotAgree->SetAttribute(L"hottextcolor", L"#ff666666");
        m_pBtnNotAgree->SetAttribute(L"pushedtextcolor", L"#ff666666");
        m_pBtnNotAgree->SetAttribute(L"align", L"left");
        m_pBtnNotAgree->SetAttribute(L"cursor", L"hand");
        // Text width plus 20, so a text 60 wide gives a button 80 wide. LayoutNarrow passes -1 for
        // the width and so keeps this one.
        m_pBtnNotAgree->SetFixedWidth(TextWidth(m_pBtnNotAgree, m_wstrBtnNotAgree) + 20);
    }
    LayoutNarrow();
}

// The text is measured in device pixels and scaled back, so at a 150 per cent scale 300 measured
// pixels count as 200. The result ignores wrapping; the layouts derive their line counts from it.
int CPrivacyBoxWnd::TextWidth(CLabelUI* control, const std::wstring& text)
{
    if (!control || text.empty()) return 0;
    const SIZE size = SkinUI::CRenderEngine::MeasureText(nullptr, &m_pm, text.c_str(), control->GetFont());
    return m_pm.GetDpiScaler()->ScaleBack(size.cx);
}

// Estimates each text's lines from its one-line width and lets every block push down the next one.
// The variable row follows the top of the last link or tail block, and the window height is taken
// from it.
void CPrivacyBoxWnd::LayoutNarrow()
{
    const int titleWidth = TextWidth(m_pLblTitle, m_wstrTitle);
    const int contentWidth = TextWidth(m_pLblContent, m_wstrContent);
    const int privacyWidth = TextWidth(m_pBtnPrivacy, TextOf(m_pBtnPrivacy));
    const int andWidth = TextWidth(m_pLblAnd, TextOf(m_pLblAnd));
    const int eulaWidth = TextWidth(m_pBtnEula, TextOf(m_pBtnEula));
    const int tailWidth = TextWidth(m_pLblTail, TextOf(m_pLblTail));

    // Integer division plus 1: a title 400 wide gives 400 / 195 + 1 = 3 lines, 60 high. An empty
    // text still counts as one line, and a text of exactly 195 counts as two.
    const int titleLines = titleWidth / kNarrowLine + 1;
    const int titleHeight = titleLines * kLineHeight;
    Place(m_pLblTitle, 24, 36, 200, titleHeight);

    // The title stands at y 36, so this leaves 8 pixels under it: 36 + titleHeight + 8.
    const int contentTop = titleHeight + 44;
    const int contentLines = contentWidth / kNarrowLine + 1;
    const int contentHeight = contentLines * kLineHeight;
    Place(m_pLblContent, 24, contentTop, 200, contentHeight);

    // The link texts stand left in boxes 40 wider than they are, 5 apart,
    // and each line of them is centred.
    const int linkLines = (eulaWidth + andWidth + privacyWidth + 10) / kNarrowLine + 1;
    const int y = contentTop + contentHeight;
    int row = y;
    // The 10 in the count above stands for the two gaps of 5. Widths of 80, 20 and 70 make 180 and
    // fit one line; 100, 20 and 70 make 200 and need two.
    if (linkLines == 1) {
        // 190 is the text width of 200 less the two gaps. With widths 80, 20 and 70 the row starts
        // at (190 - 170) / 2 + 24 = 34 and ends at 214, which leaves 10 on either side.
        const int privacyX = (190 - privacyWidth - andWidth - eulaWidth) / 2 + 24;
        const int andX = privacyX + privacyWidth + 5;
        Place(m_pBtnPrivacy, privacyX, y, privacyWidth + 40, -1);
        Place(m_pLblAnd, andX, y, andWidth + 40, -1);
        Place(m_pBtnEula, andX + andWidth + 5, y, eulaWidth + 40, -1);
    } else if (linkLines == 2) {
        // Only one gap falls on the second line, hence 195. With widths 20 and 70 the pair starts
        // at (195 - 90) / 2 + 24 = 76.
        const int andX = (195 - andWidth - eulaWidth) / 2 + 24;
        Place(m_pBtnPrivacy, (200 - privacyWidth) / 2 + 24, y, privacyWidth + 40, -1);
        Place(m_pLblAnd, andX, y + kLineHeight, andWidth + 40, -1);
        Place(m_pBtnEula, andX + andWidth + 5, y + kLineHeight, eulaWidth + 40, -1);
        row = y + kLineHeight;
    } else {
        // Any count above two ends here with one row for each control, so the last row is the
        // third even if the estimate was higher.
        Place(m_pBtnPrivacy, (200 - privacyWidth) / 2 + 24, y, privacyWidth + 40, -1);
        Place(m_pLblAnd, (200 - andWidth) / 2 + 24, y + kLineHeight, andWidth + 40, -1);
        Place(m_pBtnEula, (200 - eulaWidth) / 2 + 24, y + 2 * kLineHeight, eulaWidth + 40, -1);
        row = y + 2 * kLineHeight;
    }

    const int tailLines = tailWidth / kNarrowLine + 1;
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] TitleLineNum = %d, agreeLineNum = %d,otherLineNum = %d, TailLineNum = %d",
                           titleLines, contentLines, linkLines, tailLines);
    // A width of 0 means an empty tail or no tail label. The variable row then stays on the last
    // link line.
    if (tailWidth < 1) {
        if (m_pLblTail) m_pLblTail->SetVisible(false);
    } else if (m_pLblTail) {
        row += kLineHeight;
        Place(m_pLblTail, 24, row, 200, tailLines * kLineHeight);
        m_pLblTail->SetAttribute(L"wordbreak", L"true");
    }

    // A hidden tail still counts one line: the box keeps the same bottom
    // margin under the links as under a one-line tail.
    const int height = row + tailLines * kLineHeight + 128;
    // With a title and content of one line each, links on one line and no tail, the links stand at
    // y 84, the height is 84 + 20 + 128 = 232 and the agree button goes to 128. A one-line tail
    // adds 20 to both the height and the button's y.
    ResizeWindow(kNarrowWidth, height);
    Place(m_pBtnAgreeInstall, 24, height - 104, -1, -1);
    // GetFixedHeight is called before Place could test the pointer, so the check is needed here.
    // The button ends flush with the window's bottom edge.
    if (m_pBtnNotAgree) Place(m_pBtnNotAgree, 10, height - m_pBtnNotAgree->GetFixedHeight(), -1, -1);
}

// Stacks title, content, links and tail from the left margin, then sets the two buttons at the
// right. The links share one row whatever their widths, unlike in the narrow box.
void CPrivacyBoxWnd::LayoutWide()
{
    m_pm.SetRoundCorner(12, 12);
    if (m_pLblTitle) {
        Place(m_pLblTitle, 32, 22, kWideLine, 26);
        m_pLblTitle->SetAttribute(L"font", L"4");
        m_pLblTitle->SetAttribute(L"align", L"left");
        m_pLblTitle->SetText(m_wstrTitle.c_str());
    }

    // The same estimate as in the narrow box, on lines of 382: a content 800 wide gives 2 * 20 +
    // 20 = 60 pixels.
    const int contentHeight = TextWidth(m_pLblContent, m_wstrContent) / kWideLine * kLineHeight + kLineHeight;
    if (m_pLblContent) {
        Place(m_pLblContent, 32, 52, kWideLine, contentHeight);
        m_pLblContent->SetAttribute(L"align", L"left");
    }
    const int y = 52 + contentHeight;

    const int privacyWidth = TextWidth(m_pBtnPrivacy, TextOf(m_pBtnPrivacy));
    const int andWidth = TextWidth(m_pLblAnd, TextOf(m_pLblAnd));
    const int eulaWidth = TextWidth(m_pBtnEula, TextOf(m_pBtnEula));
    // The gaps are 5 again: with widths 80 and 20 the three controls start at 32, 117 and 142.
    Place(m_pBtnPrivacy, 32, y, privacyWidth + 2, kLineHeight);
    Place(m_pLblAnd, privacyWidth + 37, y, andWidth + 2, kLineHeight);
    Place(m_pBtnEula, privacyWidth + andWidth + 42, y, eulaWidth + 2, kLineHeight);

    int bottom = y + kLineHeight;
    const int tailWidth = TextWidth(m_pLblTail, TextOf(m_pLblTail));
    // A hidden tail takes no room here: bottom stays at the end of the link row and the buttons
    // move up.
    if (tailWidth < 1) {
        if (m_pLblTail) m_pLblTail->SetVisible(false);
    } else if (m_pLblTail) {
        const int tailHeight = tailWidth / kWideLine * kLineHeight + kLineHeight;
        Place(m_pLblTail, 32, bottom, kWideLine, tailHeight);
        m_pLblTail->SetAttribute(L"wordbreak", L"true");
        m_pLblTail->SetAttribute(L"align", L"left");
        bottom += tailHeight;
    }

    const int top = bottom + 24;
    // Short texts are raised to 80: a text 40 wide would give 66, while one 100 wide gives 126.
    const int agreeWidth = std::max(TextWidth(m_pBtnAgreeInstall, m_wstrBtnAgreeInstall) + 26, 80);
    const int notAgreeWidth = std::max(TextWidth(m_pBtnNotAgree, m_wstrBtnNotAgree) + 20, 80);
    if (m_pBtnAgreeInstall) {
        // 414 is the right edge of the text column, 32 + 382, so the button grows to the left as
        // its text gets longer.
        Place(m_pBtnAgreeInstall, 414 - agreeWidth, top, agreeWidth, 26);
        m_pBtnAgreeInstall->SetText(m_wstrBtnAgreeInstall.c_str());
        m_pBtnAgreeInstall->SetVisible(true);
    }
    // With widths of 80 here and 126 for the agree button, x is 416 - 80 - 126 = 210. The lower
    // bound of 0 keeps the button from starting left of the window when both texts are long.
    if (m_pBtnNotAgree) {
        // A flat text button that reaches 2 pixels under the agree button.
        Place(m_pBtnNotAgree, std::max(416 - notAgreeWidth - agreeWidth, 0), top, notAgreeWidth, 26);
        m_pBtnNotAgree->SetText(m_wstrBtnNotAgree.c_str());
        m_pBtnNotAgree->SetNormalImage(L"");
        m_pBtnNotAgree->SetHotImage(L"");
        m_pBtnNotAgree->SetPushedImage(L"");
        m_pBtnNotAgree->SetAttribute(L"bkcolor", L"#00000000");
        m_pBtnNotAgree->SetAttribute(L"hotbkcolor", L"#00000000");
        m_pBtnNotAgree->SetAttribute(L"pushedbkcolor", L"#10000000");
        m_pBtnNotAgree->SetAttribute(L"textcolor", L"#ffd1d1d1");
        m_pBtnNotAgree->SetAttribute(L"hottextcolor", L"#ff666666");
        m_pBtnNotAgree->SetAttribute(L"bordersize", L"0");
        m_pBtnNotAgree->SetVisible(true);
    }
    // 46 is the button height of 26 plus a margin of 20. With a one-line content and no tail, top
    // is 116 and the sum 162, so the minimum of 166 applies.
    ResizeWindow(kWideWidth, std::max(top + 46, 166));
}

void CPrivacyBoxWnd::ResizeWindow(int width, int height)
{
    // Only the size changes, so the box is no longer centred after a layout; the opener centres it
    // once it is constructed.
    const SkinUI::CDpiScaler* scaler = m_pm.GetDpiScaler();
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, scaler->Scale(width), scaler->Scale(height),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPrivacyBoxWnd::OnClick(SkinUI::TNotifyMsg& msg)
{
    if (!msg.sender) return;
    const SkinUI::CUIString name = msg.sender->GetName();
    if (name == L"btn_agree_install") {
        m_analytics.TrackClick(kPopName, "agree", 0);
        // 1 is the only result that counts as agreement; CRedeemBoxWnd::OnOkClick, for one, treats
        // every other answer of the privacy box as a refusal.
        Close(1);
    } else if (name == L"btn_not_agree") {
        m_analytics.TrackClick(kPopName, "disagree", 0);
        Close(2);
    } else if (name == L"box_btn_privacy") {
        OpenPolicyPage("privacy_policy", "[INFO] PrivacyAgreementUrl = %s", m_mgr.GetPrivacyAgreementUrl());
    } else if (name == L"box_btn_eula") {
        OpenPolicyPage("eula", "[INFO] UserAgreementUrl = %s", m_mgr.GetUserAgreementUrl());
    }
}

// The click is tracked and the address logged even when the address is empty; only the browser is
// skipped then. The format must hold exactly one %s, for the address.
void CPrivacyBoxWnd::OpenPolicyPage(const char* button, const char* logFormat, const std::wstring& url)
{
    m_analytics.TrackClick(kPopName, button, 0);
    LogDialogText(logFormat, url);
    if (!url.empty()) OpenUrlInBrowser(url, false);
}
