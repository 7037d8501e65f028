#pragma once
// The framework log of one test: while the object lives, g_frameworkLog writes
// to a file of a scratch folder, whose text the test reads. The logger's
// nightly backup is quiet meanwhile: in the backup hour its first pass,
// which comes whenever its thread starts, would move the first lines away.
#include <memory>
#include <string>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/quiet_log_backups.h"

namespace SkinUI {
class FrameworkLog;
}

namespace skinuitest {

class FrameworkLogCapture {
public:
    FrameworkLogCapture();
    ~FrameworkLogCapture();
    FrameworkLogCapture(const FrameworkLogCapture&) = delete;
    FrameworkLogCapture& operator=(const FrameworkLogCapture&) = delete;

    // Everything written so far.
    std::string Text() const;
    // How often the text holds the fragment.
    int Count(const std::string& fragment) const;

private:
    testsupport::ScratchDir m_dir;
    QuietLogBackups m_quiet;
    std::unique_ptr<SkinUI::FrameworkLog> m_log;
    SkinUI::FrameworkLog* m_previous;
};

}  // namespace skinuitest
