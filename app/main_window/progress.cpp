// The download page's progress: the engine's reports mapped onto the bar,
// the one-second tick with its creep after the download and its easing, the
// percentage and remaining-time texts, the taskbar value and the tray tip.
#include <algorithm>
#include <cmath>

#include "app/main_window/ixo_wnd.h"
#include "app/main_window/progress_math.h"
#include "app/main_window/window_text.h"
#include "installer/window_queries.h"
#include "services/track/track_records.h"
#include "uiframework/controls/label.h"
#include "uiframework/controls/progress.h"

// The phase begins a little before the mapped download ends. Outside privacy mode a full download
// maps to 70, and 98.6 % already gives 69.02, so 69 passes. In privacy mode 80 is the value at the
// threshold.
bool IxoWnd::IsInstallPhase() const
{
    const bool privacy = m_mgr.IsPrivacyMode();
    return m_reportedProgress >= (privacy ? 80 : 69) || m_shownProgress >= 90;
}

// A report without sizes or tasks leaves the last values in place. With one of two tasks active
// and 100 of 200 bytes loaded, p is 25, so outside privacy mode 17.5 is kept as exact and 17 as
// reported.
void IxoWnd::OnProgress(int64_t total, int64_t downloaded, int taskCount, int activeCount)
{
    if (total > 0 && taskCount > 0) {
        const double value = MapDownloadProgress(total, downloaded, taskCount, activeCount, m_mgr.IsPrivacyMode(),
                                                 m_mgr.GetDownloadProcessThreshold());
        m_exactProgress = value;
        m_reportedProgress = static_cast<uint16_t>(value);
        SetTrackInt("downgrogress", m_reportedProgress);
    }
    // The page's install phase changes controls: the UI thread does it, and
    // the engine's thread only posts.
    if (m_mgr.IsPrivacyMode()) RunOnUi([this] { EnterInstallPhase_PrivacyMode(); });
}

void IxoWnd::OnProgressTick()
{
    const bool privacy = m_mgr.IsPrivacyMode();
    const bool folderDialog = m_privacyFolderDialogOpen;
    const uint16_t reported = m_reportedProgress;
    if (reported < (privacy ? 90 : 69)) {
        // In privacy mode the creep starts at 90, later than the install phase, which starts at
        // 80.
        m_creep = 0.0f;
    } else if (!AnyBoxOpen() && !folderDialog) {
        // An open box or folder dialog pauses the creep without resetting it. With an estimate of
        // 240 it grows by 0.125 a tick outside privacy mode and reaches 28 after 224 ticks.
        m_creep = NextCreep(m_creep, privacy, m_mgr.installTimeEstimate);
    }
    double shown = static_cast<double>(static_cast<int>(reported + m_creep));
    double exact = m_creep + m_exactProgress.load();
    if (!privacy) {
        shown = static_cast<int>(EaseProgressPercent(shown));
        exact = EaseProgressPercent(exact);
    }
    m_shownProgress = static_cast<uint16_t>(shown);

    if (!folderDialog) {
        // The maximum keeps the bar from moving back when a later report is lower.
        m_maxShownProgress = std::max<uint16_t>(m_maxShownProgress, m_shownProgress);
        if (!m_mgr.IsFolderDialogIdle()) {
            // This cap also pulls down a maximum that had already passed 80.
            m_maxShownProgress = std::min<uint16_t>(m_maxShownProgress, 80);
            exact = std::min(exact, 80.0);
        }
        if (m_c.progressDownload) m_c.progressDownload->SetValue(m_maxShownProgress);
        const int installer = m_installerProgress;
        if (m_shownProgress >= 90 && installer > 0) {
            // Integer division: an installer value of 55 gives 95. It replaces the creep's
            // estimate in the bar and the text.
            exact = installer / 10 + 90;
            IxoLog(LOG_INFO, "[INFO] transfer install progress = %d", static_cast<int>(exact));
            if (m_c.progressDownload) m_c.progressDownload->SetValue(static_cast<int>(exact));
        }
        m_textProgress = NextTextProgress(m_textProgress, exact);
        if (m_c.lblProgressValue) m_c.lblProgressValue->SetText(FormatPattern(32, L"%.2f%%", m_textProgress).c_str());

        const RemainingTime left = ComputeRemainingTime(m_mgr.packageSize, m_shownProgress);
        const std::wstring pattern =
            m_languages.GetString(IsInstallPhase() ? L"new_install_time_tip" : L"new_download_time_tip");
        if (m_c.lblWaitForTimeTip) m_c.lblWaitForTimeTip->SetVisible(false);
        if (m_c.lblProgressTip) {
            // At 50 shown, a 600 MiB package has a base of 200 s, so 100 s are left: 1 minute and
            // 40 seconds.
            m_c.lblProgressTip->SetText(FormatPattern(128, pattern, 0, left.minutes, left.seconds).c_str());
        }
    }
    SetTaskbarProgress(true, m_maxShownProgress);
    UpdateTrayTip(FormatPattern(127, m_trayTip[1], m_productName.c_str(), static_cast<int>(m_maxShownProgress), L"%"));
}
