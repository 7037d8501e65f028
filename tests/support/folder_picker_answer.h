#pragma once
// Answers the shell's folder picker ("#32770") from another thread: once a
// picker of this process is visible, selects the folder (when given) and
// presses OK, or presses Cancel. The picker is real under Wine; nothing else
// can answer its modal loop while the test's thread waits in it.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class FolderPickerAnswer {
public:
    // An empty folder cancels the picker.
    explicit FolderPickerAnswer(std::wstring folder);
    ~FolderPickerAnswer();
    FolderPickerAnswer(const FolderPickerAnswer&) = delete;
    FolderPickerAnswer& operator=(const FolderPickerAnswer&) = delete;

    // True once a picker was seen and answered as asked.
    bool Answered() const { return m_answered; }
    // What was not seen in time when it was not answered (for a failed
    // expectation's message).
    std::string Why();

private:
    void Run();
    void SetWhy(std::string why);

    std::wstring m_folder;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_answered{false};
    std::mutex m_lock;
    std::string m_why;
    std::thread m_thread;
};

}  // namespace testsupport
