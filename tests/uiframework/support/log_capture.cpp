/*
 * Swaps the global framework log for one that writes to a scratch folder, and puts the earlier one
 * back at the end. The text is read afresh from the file on each query, so a test can log, look
 * and log again.
 */
#include "tests/uiframework/support/log_capture.h"

#include "foundation/system/plain_file.h"
#include "uiframework/core/base/framework_log.h"
#include "uiframework/core/base/text_conversion.h"

namespace skinuitest {

FrameworkLogCapture::FrameworkLogCapture() : m_previous(SkinUI::g_frameworkLog) {
    // The log's files are reached as the program reaches them.
    SkinUI::SetFrameworkLogPlace(SkinUI::FrameworkLogFolder(), {&OpenPlainFile, &RenamePlainFile});
    m_log.reset(new SkinUI::FrameworkLog(SkinUI::WideToAnsi(m_dir.File(L"framework.log").c_str())));
    m_log->Start();
    SkinUI::g_frameworkLog = m_log.get();
}

FrameworkLogCapture::~FrameworkLogCapture() {
    // The global pointer is restored before the members go, so it never points to a destroyed log.
    // The log itself is then destroyed before the folder that holds its file.
    SkinUI::g_frameworkLog = m_previous;
}

std::string FrameworkLogCapture::Text() const {
    return testsupport::ReadFileBytes(m_dir.File(L"framework.log"));
}

int FrameworkLogCapture::Count(const std::string& fragment) const {
    const std::string text = Text();
    int count = 0;
    // The search resumes after each match, so overlapping ones are not counted: "aa" occurs once
    // in "aaa".
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + fragment.size()))
        ++count;
    return count;
}

}  // namespace skinuitest
