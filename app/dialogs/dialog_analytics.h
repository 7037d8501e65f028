#pragma once
// The analytics events a dialog reports, as the dialog's opener hands them
// in: the program passes ProgramDialogAnalytics(), which queues them with the
// process's AnalyticsMgr; tests pass a recorder. Texts are UTF-8.
#include <cstdint>
#include <string>

class IDialogAnalytics {
public:
    virtual void Track(const std::string& eventName, const std::string& key, const std::string& value) = 0;
    virtual void TrackClick(const std::string& popName, const std::string& button, uint16_t progressRate) = 0;

protected:
    ~IDialogAnalytics() = default;
};

IDialogAnalytics& ProgramDialogAnalytics();
