/*
 * Gives the installer core recording and scratch substitutes: the download manager notes calls
 * into a shared record under its lock, and the scope objects install their substitute on
 * construction and take it out on destruction. The record is held by shared pointer, so a test can
 * still read it once the manager is gone.
 */
#include "tests/installer/mgr/support/mgr_test_support.h"

#include "foundation/system/text_convert.h"
#include "installer/xml_resource.h"

namespace testsupport {

std::vector<std::string> DownloadManagerRecord::Calls() {
    // Returns a copy made under the lock, so the caller can walk it while another thread still
    // notes calls.
    std::lock_guard<std::mutex> guard(lock);
    return calls;
}

RecordingDownloadManager::~RecordingDownloadManager() {
    std::lock_guard<std::mutex> guard(m_record->lock);
    m_record->destroyed = true;
}

int RecordingDownloadManager::AddTask(const wchar_t* url, const wchar_t*, const wchar_t*, int taskId, const wchar_t*,
                                      const wchar_t*, int, int, int, int) {
    // A null url is noted as empty text, so the entry for task 7 then reads "AddTask 7 ".
    Note("AddTask " + std::to_string(taskId) + " " + WideToUtf8(url ? url : L""));
    return taskId;
}

void RecordingDownloadManager::SetCallBack(ns_FYR::IDownloaderManagerCallBack* callBack) {
    std::lock_guard<std::mutex> guard(m_record->lock);
    m_record->calls.push_back("SetCallBack");
    m_record->callBack = callBack;
}

bool RecordingDownloadManager::Note(const std::string& call) {
    std::lock_guard<std::mutex> guard(m_record->lock);
    m_record->calls.push_back(call);
    return true;
}

DownloadManagerFactory RecordingFactory(std::shared_ptr<DownloadManagerRecord> record) {
    return [record]() -> std::unique_ptr<ns_FYR::IDownloaderManager> {
        return std::make_unique<RecordingDownloadManager>(record);
    };
}

ScratchVolumes::ScratchVolumes() {
    SetStorageVolumes(this);
}

ScratchVolumes::~ScratchVolumes() {
    SetStorageVolumes(nullptr);
}

std::string ProductDocument(const std::string& inner) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Product>\r\n" + inner + "\r\n</Product>\r\n";
}

ProductResourceScope::ProductResourceScope(const std::string& text) {
    ReplaceXmlResource(106, text);
}

ProductResourceScope::~ProductResourceScope() {
    RestoreXmlResource(106);
}

}  // namespace testsupport
