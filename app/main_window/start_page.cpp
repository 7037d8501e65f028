// The start page: the texts of every page, the language list, the agreement
// row laid out from its measured texts, the fold-out areas and the install
// folder choice.
#include <vector>

#include "app/main_window/ixo_wnd.h"
#include "app/main_window/window_text.h"
#include "foundation/system/folders.h"
#include "foundation/system/lumahub_install.h"
#include "foundation/system/string_util.h"
#include "foundation/system/text_convert.h"
#include "uiframework/controls/button.h"
#include "uiframework/controls/check_box.h"
#include "uiframework/controls/combo.h"
#include "uiframework/controls/edit.h"
#include "uiframework/controls/label.h"
#include "uiframework/controls/list_label_element.h"
#include "uiframework/controls/progress.h"
#include "uiframework/controls/rich_edit.h"
#include "uiframework/controls/web_browser.h"
#include "uiframework/core/render/render_engine.h"

using SkinUI::CControlUI;

namespace {

const int kWindowWidth = 600;
// Client heights of the window's states. ShowExtendAera compares them with m_curHeight to tell
// which area is open, so the folded, settings and license heights must stay different from each
// other.
const int kFoldedHeight = 400;
const int kSettingsHeight = 440;
const int kSettingsOfferHeight = 472;
const int kLicenseHeight = 536;

// Accepts a null control, so that callers can pass members of m_c without testing them.
void SetText(CControlUI* control, const std::wstring& text)
{
    if (control) control->SetText(text.c_str());
}

void Show(CControlUI* control, bool show)
{
    if (control) control->SetVisible(show);
}

}  // namespace

// Besides setting texts it puts the progress bar back to 0 and empties both progress labels.
// During a download they stay that way until the next tick fills them.
void IxoWnd::ApplyLanguageTexts()
{
    LangTable& t = m_languages;
    SetText(m_c.btnInstall, t.GetString(L"Btn_Install"));
    SetText(m_c.btnRun, t.GetString(L"Btn_Run"));
    SetText(m_c.btnSettings, t.GetString(L"Btn_Modify"));
    SetText(m_c.lblInstallDir, t.GetString(L"Lbl_InstallFolder"));
    // Kept as members because they are needed later: OnProgressTick formats the second one with
    // the product name and the percentage.
    m_trayTip[0] = t.GetString(L"TrayIconTip1");
    m_trayTip[1] = t.GetString(L"TrayIconTip2");
    m_trayTip[2] = t.GetString(L"TrayIconTip3");
    SetText(m_c.lblLanguage, t.GetString(L"Lbl_selectlang"));
    if (m_c.progressDownload) m_c.progressDownload->SetValue(0);
    SetText(m_c.lblProgressTip, std::wstring());
    SetText(m_c.lblProgressValue, std::wstring());
    SetText(m_c.lblInstallFailed, t.GetString(L"install_failed"));
    const wchar_t* const tips[4] = {L"if_install_failed_tip", L"check_network", L"check_disk", L"retry"};
    for (int i = 0; i < 4; ++i) SetText(m_c.lblTip[i], t.GetString(tips[i]));
    SetText(m_c.btnDownloadPkg, t.GetString(L"download_pkg"));
    SetText(m_c.lblContact, t.GetString(L"report_contact_tip"));
    if (m_c.editContact) {
        m_c.editContact->SetTipValue(t.GetString(L"contact_tip").c_str());
        m_c.editContact->SetToolTip(t.GetString(L"contact_tip").c_str());
    }
    if (m_c.editRemark) {
        m_c.editRemark->SetTipValue(t.GetString(L"remark_tip").c_str());
        m_c.editRemark->SetToolTip(t.GetString(L"remark_tip").c_str());
    }
    SetText(m_c.btnHelp, t.GetString(L"get_help"));
    SetText(m_c.btnSendReport, t.GetString(L"send_error_report"));
}

// Rebuilds the list from all known languages, drops those not in the comma-separated names, then
// stores and selects the current one. An empty argument keeps the full list.
void IxoWnd::FilterLanglist(const std::wstring& allowed)
{
    // The prepare thread refreshes the list once the server named its
    // languages; the combo is the UI thread's.
    RunOnUi(
        [this, allowed] {
            SkinUI::CComboUI* combo = m_c.cmbLanguage;
            std::wstring current = m_languages.GetCurLangName();
            if (combo) {
                // Starting from an empty combo lets a second call bring back languages that an
                // earlier filter removed.
                combo->RemoveAll();
                for (const LangInfo& info : m_languages.GetLangInfos()) {
                    auto* item = new SkinUI::CListLabelElementUI();
                    item->SetText(info.nativeName.c_str());
                    item->SetFixedHeight(32);
                    combo->Add(item);
                }
            }
            if (!allowed.empty()) {
                std::vector<std::wstring> pieces;
                SplitString(allowed, L",", pieces);
                // Runs from the end because RemoveAt moves the later items down. Without a combo
                // it starts at -1 and does nothing.
                for (int i = combo ? combo->GetCount() - 1 : -1; i >= 0; --i) {
                    const std::wstring text = combo->GetItemAt(i)->GetText().GetData();
                    bool listed = false;
                    for (const std::wstring& piece : pieces) listed = listed || piece == text;
                    if (listed) continue;
                    combo->RemoveAt(i);
                    // When the current language is dropped, the first allowed name takes its
                    // place: with "English,Deutsch" allowed and another language current, English
                    // becomes current.
                    if (text == current && !pieces.empty()) {
                        IxoLog(LOG_INFO, "[INFO] FilterLanglist set: %d", i);
                        current = pieces.front();
                        m_languages.SetCurLangName(current);
                    }
                }
            }
            m_mgr.UpdateRunConfig([&current](RunConfig& config) { config.SelectLang = current; });
            m_initialLangName = current;
            // Selecting comes last, since the removals above change the indexes.
            for (int i = 0; combo && i < combo->GetCount(); ++i) {
                if (current == combo->GetItemAt(i)->GetText().GetData()) {
                    IxoLog(LOG_INFO, "[INFO] FilterLanglist select: %d", i);
                    combo->SelectItem(i);
                    break;
                }
            }
        },
        true);
}

void IxoWnd::OnItemSelect(SkinUI::TNotifyMsg& msg)
{
    if (!msg.sender || msg.sender != m_c.cmbLanguage) return;
    // The items carry native names, and the same name is what the run configuration and
    // m_languages store as the current language.
    const std::wstring name = m_c.cmbLanguage->GetText().GetData();
    m_mgr.UpdateRunConfig([&name](RunConfig& config) { config.SelectLang = name; });
    m_languages.SetCurLangName(name);
}

// Measures the five texts, then centres them on one line or two. If two are needed, the break
// comes before the privacy link, or after it when the second line would still be too wide.
void IxoWnd::LayoutAgreementRow()
{
    // The order matters: the same index picks the control here, its measured size and the target
    // of place().
    CControlUI* const row[5] = {m_c.lblAgree, m_c.btnPrivacy, m_c.lblAnd, m_c.btnEula, m_c.lblTail};
    for (CControlUI* control : row) {
        if (control) control->SetAttribute(L"textcolor", L"#7a7b7f");
    }
    SetText(m_c.lblAgree, m_languages.GetString(L"main_privacy_tip"));
    SetText(m_c.btnPrivacy, m_languages.GetString(L"privacy_wnd_privacy"));
    SetText(m_c.lblAnd, m_languages.GetString(L"privacy_wnd_and"));
    SetText(m_c.btnEula, m_languages.GetString(L"privacy_wnd_eula"));
    SetText(m_c.lblTail, m_languages.GetStringOrEmpty(L"main_privacy_tip_tail"));

    // One-line sizes of each text in its control's own font.
    SIZE size[5] = {};
    HDC dc = GetDC(GetHWND());
    for (int i = 0; i < 5; ++i) {
        auto* label = row[i] ? static_cast<SkinUI::CLabelUI*>(row[i]->GetInterface(L"Label")) : nullptr;
        // A missing control or an empty text keeps the size 0, though the gaps around it are still
        // counted below.
        if (!label || label->GetText().IsEmpty()) continue;
        size[i] = SkinUI::CRenderEngine::MeasureText(dc, &m_pm, label->GetText().GetData(), label->GetFont());
    }
    if (dc) ReleaseDC(GetHWND(), dc);
    const int a = size[0].cx, p = size[1].cx, n = size[2].cx, e = size[3].cx, t = size[4].cx;

    // 36 is 21 for the check box (16 wide and a gap of 5) plus three gaps of 5 between the four
    // texts. A tail adds its own width and one more gap.
    int total = a + p + n + e + 36;
    if (t > 0) {
        total += t + 5;
    } else {
        Show(m_c.lblTail, false);
    }
    int first = total;
    int second = 0;
    bool privacyUp = false;
    // With widths 200, 100, 30 and 120 and no tail, total is 486: the first line takes 221 and the
    // second 260.
    if (total >= 480) {
        first = a + 21;
        second = p + n + e + 10 + (t > 0 ? t + 5 : 0);
        if (second >= 481) {
            privacyUp = true;
            first = a + p + 26;
            second -= p + 5;
        }
    }
    IxoLog(LOG_INFO, "[INFO] totalWidth = %d", total);
    IxoLog(LOG_INFO, "[INFO] firstLineWidth = %d", first);
    IxoLog(LOG_INFO, "[INFO] secondLineWidth = %d", second);

    // second stays 0 just in the one-line case; with two lines it is at least 5 from the gaps. One
    // line sits at 330, two at 320 and 340.
    const int y = second == 0 ? 330 : 320;
    const int x1 = (kWindowWidth - first) / 2;
    const int x2 = (kWindowWidth - second) / 2;
    auto place = [&size, &row](int index, int x, int top) {
        if (!row[index]) return;
        row[index]->SetFixedXY(SIZE{x, top});
        // The control is 2 wider than its text while x advances by the text's width plus 5, so 3
        // remain free between neighbours.
        row[index]->SetFixedWidth(size[index].cx + 2);
        row[index]->SetFixedHeight(size[index].cy + 2);
    };
    if (m_c.cbxAgree) {
        m_c.cbxAgree->SetText(L"");
        m_c.cbxAgree->SetFixedXY(SIZE{x1, y + 1});
        m_c.cbxAgree->SetFixedWidth(16);
        m_c.cbxAgree->SetFixedHeight(16);
    }
    place(0, x1 + 21, y);
    // x and lineY are the writing position from here on. Each text placed moves x by its width and
    // the gap, and a line break sets both anew.
    int x = x1 + 21 + a + 5;  // after the agreement text
    int lineY = y;
    if (privacyUp || second == 0) {
        place(1, x, y);
        x += p + 5;
        if (privacyUp) {
            // The second line starts at its own centred position, not below the start of the
            // first.
            x = x2;
            lineY = y + 20;
        }
    } else {
        x = x2;
        lineY = y + 20;
        place(1, x, lineY);
        x += p + 5;
    }
    place(2, x, lineY);
    x += n + 5;
    place(3, x, lineY);
    x += e + 5;
    if (t > 0) place(4, x, lineY);
}

int IxoWnd::GetExtendHeight()
{
    // The taller height needs both a fork install and an offer text to show.
    return m_mgr.NeedForkInstall() && !GetLumahubOfferText().empty() ? kSettingsOfferHeight : kSettingsHeight;
}

// An empty result means that there is no offer, and GetExtendHeight relies on that. The text is
// given while the fork install is wanted and Lumahub is not installed yet.
std::wstring IxoWnd::GetLumahubOfferText()
{
    if (m_mgr.IsLhbForkInstall() && !IsLumahubInstalled()) return m_languages.GetString(L"Lbl_Install_Lhb");
    return std::wstring();
}

// Kind 0 folds the window, 1 opens the settings, 2 the license and 3 the privacy text. The
// controls are switched just when the height differs, so asking again for the open area changes no
// layout.
void IxoWnd::ShowExtendAera(int kind)
{
    IxoLog(LOG_INFO, "[INFO] ShowExtendAera, flag=[%d].", kind);
    const auto showFolderRow = [this](bool show) {
        Show(m_c.lblInstallDir, show);
        Show(m_c.editInstallDir, show);
        Show(m_c.btnSelectDir, show);
    };
    const auto hideLanguageRow = [this] {
        Show(m_c.cmbLanguage, false);
        Show(m_c.lblLanguage, false);
    };
    switch (kind) {
    case 0:
        if (m_curHeight != kFoldedHeight) {
            Show(m_c.btnDownIcon, true);
            Show(m_c.btnUpIcon, false);
            showFolderRow(false);
            Show(m_c.layLicense, false);
            hideLanguageRow();
            SetClientHeight(kFoldedHeight);
        }
        m_extendKind = 0;
        break;
    case 1: {
        // Computed anew on each call, since the offer can come or go and with it the height that
        // counts as open.
        const int height = GetExtendHeight();
        if (m_curHeight != height) {
            Show(m_c.btnDownIcon, false);
            Show(m_c.btnUpIcon, true);
            showFolderRow(true);
            Show(m_c.layLicense, false);
            hideLanguageRow();
            SetClientHeight(height);
        }
        break;
    }
    case 2:
    case 3: {
        if (m_c.webLicense) {
            const std::wstring anchor = kind == 2 ? L"#license" : L"#privacy";
            // Both texts are in one document, and the anchor picks the place to start.
            m_c.webLicense->SetHomePage((m_mgr.GetLicenseUrl() + anchor).c_str());
            m_c.webLicense->SetUserData(kind == 2 ? L"protocol" : L"privacy");
        }
        if (m_curHeight != kLicenseHeight) {
            Show(m_c.btnUpIcon, false);
            Show(m_c.btnDownIcon, true);
            showFolderRow(false);
            Show(m_c.layLicense, true);
            hideLanguageRow();
            SetClientHeight(kLicenseHeight);
        }
        // Outside the height test because kinds 2 and 3 share one height: going from the license
        // to the privacy text must load the other anchor without a new layout.
        if (m_c.webLicense) m_c.webLicense->NavigateHomePage();
        m_extendKind = kind;
        break;
    }
    default:
        break;
    }
}

// Builds the path for display alone: the base D:\Apps is shown with the brand and the startup
// product's name as subfolders. The run configuration is not touched here.
void IxoWnd::setEditInstallFolder(const std::wstring& base)
{
    const std::wstring display = WithBackslash(base) + m_productBrand + L"\\" + m_mgr.GetStartupProductName() + L"\\";
    IxoLog(LOG_INFO, "[INFO] setEditInstallFolder, base=[%s], brand=[%s], startup_product=[%s], display=[%s].",
           WideToUtf8(base).c_str(), WideToUtf8(m_productBrand).c_str(),
           WideToUtf8(m_mgr.GetStartupProductName()).c_str(), WideToUtf8(display).c_str());
    // The text is captured by copy, so the UI thread does not depend on this call's locals.
    RunOnUi([this, display] {
        if (m_c.editInstallDir) m_c.editInstallDir->SetText(display.c_str());
    });
}

void IxoWnd::OnSelectFolder()
{
    std::wstring path = TrimBlanks(BrowseForFolder(GetHWND(), m_languages.GetString(L"SelectFolderTip")));
    // A cancelled dialog gives an empty path. That, or a path that CheckAdminPath refuses, leaves
    // the earlier folder in place.
    if (path.empty() || !CheckAdminPath(path)) return;
    path = WithBackslash(path);
    // Stores the chosen base without the brand and product folders that the edit shows. It comes
    // before the calls below, which are given no path of their own.
    m_mgr.UpdateRunConfig([&path](RunConfig& config) { config.InstallPath = path; });
    setEditInstallFolder(path);
    CheckInstallPath();
    m_mgr.UpdateInstallerStorageFolder();
    m_mgr.BuildInstallPara(m_languages.GetLangCode(m_languages.GetCurLangName()));
}
