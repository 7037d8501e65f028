/*
 * Builds a message box whose size follows from its texts, and closes it with a code for the button
 * clicked. The constructor stores the texts and creates the window; InitWindow then finds the
 * controls and passes them to one of two layouts, which place, fill and show or hide them and
 * return the window size. The main, cancel and grey buttons appear only when they have a text.
 * Browsing keeps the box open, replaces the folder and reports it through the callback. The layout
 * runs once, so later changes of text do not resize anything.
 */
#include "app/dialogs/message_box_wnd.h"

#include <algorithm>
#include <utility>

#include "app/dialogs/dialog_layout.h"
#include "app/dialogs/folder_browse.h"
#include "app/dialogs/text_measure.h"
#include "uiframework/controls/button.h"
#include "uiframework/controls/edit.h"
#include "uiframework/controls/label.h"
#include "uiframework/controls/rich_edit.h"

SKINUI_BEGIN_MESSAGE_MAP(CMessageBoxWnd, SkinUI::WindowImplBase)
    SKINUI_ON_NOTIFY(L"click", L"", &CMessageBoxWnd::OnClick)
SKINUI_END_MESSAGE_MAP()

namespace {

// Wide design: the column right of the icon and the buttons' right edge.
const int kWideWidth = 476;
const int kWideTextLeft = 88;
const int kWideTextWidth = 364;
// The text column ends at the same place, 88 + 364 = 452. That leaves 24 of the 476 free on the
// right, as much as the icon has on its left, so these numbers change together.
const int kWideButtonsRight = 452;

// Narrow design: the width of the window and of its text column.
const int kNarrowWidth = 248;
// Centred in 248, this leaves 24 on either side.
const int kNarrowTextWidth = 200;

// True only when the skin has the button and it was given a text, so after a true result the
// pointer can be used without another test.
bool Shows(const SkinUI::CControlUI* button, const std::wstring& text) { return button && !text.empty(); }

HFONT LabelFont(SkinUI::CPaintManagerUI& manager, const SkinUI::CLabelUI* label) {
    return manager.GetFont(label ? label->GetFont() : -1);
}

}  // namespace

CMessageBoxWnd::CMessageBoxWnd(HWND parent, const std::wstring& title, int iconKind, const std::wstring& content,
                               const std::wstring& okText, const std::wstring& cancelText, bool showClose,
                               int design, const std::wstring& grayText, const std::wstring& folder,
                               const std::wstring& folderSuffix)
    : m_titleText(title),
      m_contentText(content),
      m_okText(okText),
      m_cancelText(cancelText),
      m_grayText(grayText),
      m_folder(folder),
      m_folderSuffix(folderSuffix),
      m_iconKind(iconKind),
      m_showClose(showClose),
      m_design(design) {
    // Must stay after the members are set: the layout that runs with the creation reads the texts,
    // the icon kind and the design. Virtual calls made from here reach this class's overrides, not
    // those of a class derived from it.
    Create(parent, L"messagebox", kInstallerDialogStyle, 0);
}

// The control keeps the height measured for the first text, so a replacement that wraps to more
// lines gets no extra room.
void CMessageBoxWnd::SetContentText(const std::wstring& content)
{
    m_contentText = content;
    if (m_content) m_content->SetText(m_contentText.c_str());
}

void CMessageBoxWnd::SetPathCallback(PathCallback callback) { m_pathCallback = std::move(callback); }

const wchar_t* CMessageBoxWnd::GetWndClassName() const { return L"ixo_messagebox"; }

SkinUI::CUIString CMessageBoxWnd::GetSkinSource() { return SkinUI::CUIString(L"messagebox.xml"); }

LRESULT CMessageBoxWnd::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&) {
    return HitTestDialogBackground(m_hWnd, m_pm, lParam);
}

void CMessageBoxWnd::FindControls() {
    using namespace SkinUI;
    m_title = FindDialogControl<CLabelUI>(m_pm, L"lbl_title", L"Label");
    m_icon = FindDialogControl<CControlUI>(m_pm, L"lab_icon", nullptr);
    m_content = FindDialogControl<CRichEditUI>(m_pm, L"edit_content", L"RichEdit");
    m_closeButton = FindDialogControl<CButtonUI>(m_pm, L"btn_close", L"Button");
    m_okButton = FindDialogControl<CButtonUI>(m_pm, L"btn_ok", L"Button");
    m_cancelButton = FindDialogControl<CButtonUI>(m_pm, L"btn_cancel", L"Button");
    m_grayButton = FindDialogControl<CButtonUI>(m_pm, L"btn_gray", L"Button");
    m_folderBk = FindDialogControl<CLabelUI>(m_pm, L"lbl_folder_bk", L"Label");
    m_folderEdit = FindDialogControl<CEditUI>(m_pm, L"edit_path", L"Edit");
    m_browseButton = FindDialogControl<CButtonUI>(m_pm, L"btn_browse", L"Button");
    m_browseLine = FindDialogControl<CLabelUI>(m_pm, L"line_browse", L"Label");
}

void CMessageBoxWnd::InitWindow() {
    FindControls();
    // The lookup has to come first, because the layouts skip a control whose pointer is null. The
    // window is sized last, as its height is only known once the texts are measured.
    const SIZE size = IsWideDesign() ? LayoutWide() : LayoutNarrow();
    ResizeDialog(m_hWnd, size.cx, size.cy);
}

// When it answers false, image is left untouched and the caller decides: the wide layout keeps the
// skin's picture, the narrow one clears it for kIconNone.
bool CMessageBoxWnd::IconImage(std::wstring& image) const {
    switch (m_iconKind) {
    case kIconSuccess: image = L"success.png"; return true;
    case kIconWarning:
    case kIconError: image = L"warn.png"; return true;
    case kIconDiskFull: image = L"diskFull.png"; return true;
    default: return false;
    }
}

// The suffix is for display only; m_folder and the path given to the callback stay without it.
std::wstring CMessageBoxWnd::FolderText() const {
    if (m_folderSuffix.empty()) return m_folder;
    return WithTrailingBackslash(m_folder) + m_folderSuffix;
}

// Works from top to bottom: the text's height places the folder row and the buttons, and the
// buttons' top gives the window's height.
SIZE CMessageBoxWnd::LayoutWide() {
    DialogTextMeasure measure(m_hWnd, m_pm);
    m_pm.SetRoundCorner(16, 16);

    if (m_icon) {
        PlaceControl(m_icon, 24, 20, 48, 48);
        std::wstring image;
        if (IconImage(image)) m_icon->SetBkImage(image.c_str());
    }
    if (m_title) {
        m_title->SetFixedXY(SIZE{kWideTextLeft, 24});
        m_title->SetAttribute(L"font", L"4");
        m_title->SetAttribute(L"align", L"left");
        m_title->SetFixedWidth(kWideTextWidth);
        m_title->SetFixedHeight(26);
        m_title->SetText(m_titleText.c_str());
    }

    // Also stands in for the text's height when there is no text. The buttons then start at 24 +
    // 78 = 102, and the window gets its minimum height of 153, or 172 with the folder row.
    int contentHeight = 24;
    if (m_content && !m_contentText.empty()) {
        m_content->SetFixedXY(SIZE{kWideTextLeft, 54});
        m_content->SetAttribute(L"align", L"left");
        m_content->SetFixedWidth(kWideTextWidth);
        // Lines as the one-line width fills the column, plus one for the
        // words that do not break where the arithmetic would.
        const HFONT font = m_pm.GetFont(m_content->GetFont());
        const TEXTMETRICW metrics = measure.Metrics(font);
        const int lineHeight = metrics.tmHeight + metrics.tmExternalLeading + 5;
        // The division rounds up before the extra line is added. A text 800 wide gives 1163 / 364
        // = 3, so 4 lines, or 96 at a line height of 24. A text 300 wide gives 2 lines, or 48,
        // which is raised to 50.
        const int lines = (measure.TextWidth(font, m_contentText) + kWideTextWidth - 1) / kWideTextWidth + 1;
        contentHeight = std::max(lineHeight * lines, 50);
        m_content->SetFixedHeight(contentHeight);
        m_content->SetText(m_contentText.c_str());
        m_content->SetEnabled(false);
    }

    // The text starts at 54, so this leaves 24 between it and the buttons: a height of 50 ends at
    // 104 and the buttons start at 128.
    int buttonsTop = contentHeight + 78;
    if (m_design == kDesignWideFolder) {
        // The parts share one frame from 88 to 452. The edit sits one pixel inside it and ends at
        // 89 + 331 = 420, where the dividing line stands, and the browse button fills 423 to 447.
        // With a text height of 50 the row runs from 106 to 138 and the buttons start at 154.
        PlaceControl(m_folderBk, kWideTextLeft, contentHeight + 56, kWideTextWidth, 32);
        PlaceControl(m_browseButton, 423, contentHeight + 60, 24, 24);
        PlaceControl(m_browseLine, 420, contentHeight + 56, 1, 32);
        PlaceControl(m_folderEdit, kWideTextLeft + 1, contentHeight + 57, 331, 30);
        if (m_folderEdit) m_folderEdit->SetText(FolderText().c_str());
        // The casts give the braced list a single element type, without which the loop would not
        // compile.
        for (SkinUI::CControlUI* control : {static_cast<SkinUI::CControlUI*>(m_folderBk),
                                            static_cast<SkinUI::CControlUI*>(m_browseButton),
                                            static_cast<SkinUI::CControlUI*>(m_browseLine),
                                            static_cast<SkinUI::CControlUI*>(m_folderEdit)}) {
            if (control) control->SetVisible(true);
        }
        buttonsTop = contentHeight + 104;
    }

    // Right to left from the right edge: the main button, the cancel button
    // 14 pixels further left, the grey button; a neighbour's right edge may
    // reach 4 pixels into the button to its right (its transparent margin).
    const bool showOk = Shows(m_okButton, m_okText);
    const bool showCancel = Shows(m_cancelButton, m_cancelText);
    const bool showGray = Shows(m_grayButton, m_grayText);
    int edge = kWideButtonsRight;
    // Here edge is the right limit for the next button. A main text 60 wide gives a width of 100
    // and x = 352. With a cancel button edge becomes 338, and a cancel text 40 wide gets the
    // minimum of 80 and x = 258, so the grey button ends at 262. Without a cancel button it ends
    // at 356.
    if (showOk) {
        const int width = std::max(measure.TextWidth(LabelFont(m_pm, m_okButton), m_okText) + 40, 80);
        const int x = edge - width;
        edge = showCancel ? x - 14 : x + 4;
        m_okButton->SetFixedXY(SIZE{x, buttonsTop});
        m_okButton->SetFixedWidth(width);
        m_okButton->SetText(m_okText.c_str());
        m_okButton->SetVisible(true);
    } else if (m_okButton) {
        m_okButton->SetVisible(false);
    }
    // A button that is not shown leaves edge alone, so the next one moves into its place: without
    // a main button, cancel ends at 452.
    if (showCancel) {
        const int width = std::max(measure.TextWidth(LabelFont(m_pm, m_cancelButton), m_cancelText) + 30, 80);
        const int x = edge - width;
        edge = x + 4;
        m_cancelButton->SetFixedXY(SIZE{x, buttonsTop});
        m_cancelButton->SetFixedWidth(width);
        m_cancelButton->SetText(m_cancelText.c_str());
        m_cancelButton->SetAttribute(L"textcolor", L"#ff007BFF");
        m_cancelButton->SetAttribute(L"hottextcolor", L"#ff006BDE");
        m_cancelButton->SetAttribute(L"pushedtextcolor", L"#ff005CBE");
        m_cancelButton->SetAttribute(L"disabledtextcolor", L"#ffE2E2E2");
        m_cancelButton->SetVisible(true);
    } else if (m_cancelButton) {
        m_cancelButton->SetVisible(false);
    }
    if (showGray) {
        const int width = std::max(measure.TextWidth(LabelFont(m_pm, m_grayButton), m_grayText) + 30, 80);
        m_grayButton->SetFixedXY(SIZE{edge - width, buttonsTop});
        m_grayButton->SetFixedWidth(width);
        m_grayButton->SetText(m_grayText.c_str());
        // Clearing the images and making the backgrounds transparent leaves bare text, with only a
        // faint dark tint while pressed.
        m_grayButton->SetNormalImage(L"");
        m_grayButton->SetHotImage(L"");
        m_grayButton->SetPushedImage(L"");
        m_grayButton->SetAttribute(L"bkcolor", L"#00000000");
        m_grayButton->SetAttribute(L"hotbkcolor", L"#00000000");
        m_grayButton->SetAttribute(L"pushedbkcolor", L"#10000000");
        m_grayButton->SetAttribute(L"textcolor", L"#ffd1d1d1");
        m_grayButton->SetAttribute(L"bordersize", L"0");
        m_grayButton->SetVisible(true);
    } else if (m_grayButton) {
        m_grayButton->SetVisible(false);
    }
    // The wide design ignores m_showClose.
    if (m_closeButton) m_closeButton->SetVisible(false);

    return SIZE{kWideWidth, std::max(buttonsTop + 44, 153)};
}

// Starts from the skin's positions and pushes elements down only where the texts need it. bottom
// holds the lower edge of the last element placed, and each button goes to its skin position or
// below bottom, whichever is further down. Short texts thus keep the skin's arrangement and long
// ones make the window taller.
SIZE CMessageBoxWnd::LayoutNarrow() {
    DialogTextMeasure measure(m_hWnd, m_pm);

    if (m_title && !m_titleText.empty()) m_title->SetText(m_titleText.c_str());
    if (m_icon) {
        std::wstring image;
        if (IconImage(image))
            m_icon->SetBkImage(image.c_str());
        else if (m_iconKind == kIconNone)
            m_icon->SetBkImage(L"");
    }

    // Without an icon the title takes the icon's place at the top and the
    // text moves up under it.
    int gap = 8;
    if (m_iconKind == kIconNone) {
        int titleHeight = 0;
        if (m_title) {
            // It gets the height of its wrapped lines, so it wraps too,
            // whatever the skin says for the title beside the icon.
            m_title->SetAttribute(L"wordbreak", L"true");
            // Set before the measuring below, which reads the font back from the label.
            m_title->SetAttribute(L"font", L"4");
            titleHeight = measure.WrappedHeight(LabelFont(m_pm, m_title), m_titleText, kNarrowTextWidth);
            SetPosAttribute(m_title, 0, 40, kNarrowWidth, titleHeight + 40);
            m_title->SetAttribute(L"align", L"center");
        }
        // The title starts at 40, so the text begins 20 below its end: a title 40 high ends at 80
        // and the text starts at 100.
        if (m_content) m_content->SetFixedXY(SIZE{SkinPosition(m_content).x, titleHeight + 60});
        gap = 28;
    }

    // Without an icon there is no close button, even if the caller asked for one.
    if (m_closeButton) m_closeButton->SetVisible(m_showClose && m_iconKind != kIconNone);

    int bottom = 0;
    if (m_content && !m_contentText.empty()) {
        const int measured =
            measure.WrappedHeight(m_pm.GetDefaultFontData()->font, m_contentText, kNarrowTextWidth);
        // The skin's height is the minimum; only a text that needs more enlarges the control.
        const int height = std::max(SkinHeight(m_content), measured);
        m_content->SetFixedHeight(height);
        m_content->SetFixedWidth(kNarrowTextWidth);
        m_content->SetText(m_contentText.c_str());
        m_content->SetEnabled(false);
        bottom = SkinPosition(m_content).y + height;
    }

    if (Shows(m_okButton, m_okText)) {
        const POINT skin = SkinPosition(m_okButton);
        // If the skin puts the button at 180 and the gap is 8, a text ending at 150 leaves it
        // there, while one ending at 190 moves it to 198.
        const int top = std::max(static_cast<int>(skin.y), bottom + gap);
        m_okButton->SetFixedXY(SIZE{skin.x, top});
        m_okButton->SetText(m_okText.c_str());
        m_okButton->SetFixedWidth(kNarrowTextWidth);
        m_okButton->SetVisible(true);
        bottom = top + SkinHeight(m_okButton);
    } else if (m_okButton) {
        m_okButton->SetVisible(false);
    }

    const bool showCancel = Shows(m_cancelButton, m_cancelText);
    if (showCancel) {
        const POINT skin = SkinPosition(m_cancelButton);
        // Without a main button, bottom is still the end of the text, and cancel follows that
        // directly.
        const int top = std::max(static_cast<int>(skin.y), bottom + 8);
        m_cancelButton->SetFixedXY(SIZE{skin.x, top});
        m_cancelButton->SetText(m_cancelText.c_str());
        // The link form drops the button's images and background, and is only as wide as its text
        // plus 20 instead of the full column.
        if (m_design == kDesignNarrowLinkCancel) {
            m_cancelButton->SetNormalImage(L"");
            m_cancelButton->SetHotImage(L"");
            m_cancelButton->SetPushedImage(L"");
            m_cancelButton->SetDisabledImage(L"");
            m_cancelButton->SetAttribute(L"bkcolor", L"#00000000");
            m_cancelButton->SetAttribute(L"textcolor", L"#ff999999");
            m_cancelButton->SetAttribute(L"hottextcolor", L"#ff666666");
            m_cancelButton->SetAttribute(L"pushedtextcolor", L"#ff666666");
            m_cancelButton->SetAttribute(L"align", L"left");
            m_cancelButton->SetAttribute(L"cursor", L"hand");
            m_cancelButton->SetFixedWidth(measure.TextWidth(LabelFont(m_pm, m_cancelButton), m_cancelText) + 20);
        } else {
            m_cancelButton->SetFixedWidth(kNarrowTextWidth);
        }
        m_cancelButton->SetVisible(true);
        bottom = top + SkinHeight(m_cancelButton);
    } else if (m_cancelButton) {
        m_cancelButton->SetVisible(false);
    }
    // The narrow designs have no grey button, so a text given for it is not used.
    if (m_grayButton) m_grayButton->SetVisible(false);

    const int height = std::max(bottom + 32, 248);
    // The link can move to the bottom left only now that the height is known. Its first place
    // still counted towards bottom, which keeps room for it: a link 30 high at 230 gives a height
    // of 292 and ends up at 262.
    if (showCancel && m_design == kDesignNarrowLinkCancel)
        m_cancelButton->SetFixedXY(SIZE{10, height - SkinHeight(m_cancelButton)});
    return SIZE{kNarrowWidth, height};
}

void CMessageBoxWnd::OnClick(SkinUI::TNotifyMsg& msg) {
    if (!msg.sender) return;
    const SkinUI::CUIString name = msg.sender->GetName();
    if (name == L"btn_ok") {
        Close(kResultOk);
    } else if (name == L"btn_gray") {
        Close(kResultGray);
    } else if (name == L"btn_cancel") {
        Close(kResultCancel);
    } else if (name == L"btn_close") {
        Close(kResultClose);
    } else if (name == L"btn_browse") {
        Browse();
    }
}

void CMessageBoxWnd::Browse() {
    // Kept for the comparison after the folder dialog, when m_hWnd may have changed.
    HWND hwnd = m_hWnd;
    const std::wstring folder = BrowseDialogFolder(hwnd);
    // The folder dialog's loop dispatches everything queued for this thread:
    // the box may have been closed meanwhile, and then nothing is chosen.
    if (folder.empty() || !::IsWindow(hwnd) || m_hWnd != hwnd) return;
    // Stored before FolderText is called, since that reads m_folder.
    m_folder = folder;
    if (m_folderEdit) m_folderEdit->SetText(FolderText().c_str());
    // Calling an empty std::function throws, so a box without a callback skips this.
    if (m_pathCallback) m_pathCallback(m_folder);
}
