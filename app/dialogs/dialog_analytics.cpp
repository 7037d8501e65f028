/*
 * Forwards dialog events unchanged to the process-wide AnalyticsMgr. ProgramDialogAnalytics hands
 * out one shared adapter, created on the first call and kept until the program ends, so callers
 * must not delete it.
 */
#include "app/dialogs/dialog_analytics.h"

#include "services/analytics/analytics_mgr.h"

namespace {

class ProcessAnalytics : public IDialogAnalytics {
public:
    void Track(const std::string& eventName, const std::string& key, const std::string& value) override
    {
        AnalyticsMgr::GetInstance()->Track(eventName, key, value);
    }
    void TrackClick(const std::string& popName, const std::string& button, uint16_t progressRate) override
    {
        AnalyticsMgr::GetInstance()->TrackClick(popName, button, progressRate);
    }
};

}  // namespace

IDialogAnalytics& ProgramDialogAnalytics()
{
    static ProcessAnalytics analytics;
    return analytics;
}
