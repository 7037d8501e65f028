// The crash filter in a child process: the child installs it and faults on
// a worker thread, once with the track statistics free and once while the
// faulting thread holds their values' lock. The dump, the end of the
// process, the child's log line and the track report's copy are what the
// parent can see afterwards; and the access list the dump was created with,
// which the child writes down as it goes (Wine keeps an access list only as
// permission bits, and reads back no more than entries for the owner and for
// Everyone).
#include "app/startup/crash_filter.h"

#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>

#include "app/startup/crash_dump.h"
#include "app/startup/log_file.h"
#include "installer/ixo_mgr.h"
#include "services/track/track_records.h"
#include "tests/app/startup/self_child.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_paths.h"

namespace {

const wchar_t kProductId[] = L"9200001";

bool g_holdTrackLock = false;

DWORD WINAPI FaultingWorker(void*) {
    if (g_holdTrackLock) g_trackValueLock.lock();  // never let go
    volatile int* volatile target = nullptr;
    *target = 1;
    return 0;
}

// The one report copy of the child (in its own folder in the temporary
// folder), or empty.
std::string ReportCopy(const std::wstring& temp) {
    const std::wstring own = temp + L"Talvenor\\IXO\\";
    WIN32_FIND_DATAW data = {};
    HANDLE find = FindFirstFileW((own + L"IXO_" + kProductId + L"_T*.json").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return std::string();
    FindClose(find);
    return testsupport::ReadFileBytes(own + data.cFileName);
}

// Where the child writes down the dump's access list: when the filter was
// installed, and when the dump file was created.
std::wstring AccessRecordPath() { return startuptest::SelfPath() + L".dmp.acl"; }

std::string DescriptorText(const SECURITY_DESCRIPTOR* descriptor) {
    if (descriptor == nullptr) return "none";
    LPSTR text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(
            const_cast<SECURITY_DESCRIPTOR*>(descriptor), SDDL_REVISION_1,
            OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr))
        return "unreadable";
    const std::string result = text;
    LocalFree(text);
    return result;
}

using CreateFileWFunction = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
CreateFileWFunction g_realCreateFileW = nullptr;
const SECURITY_DESCRIPTOR* g_installedDescriptor = nullptr;

void AppendAccessRecord(const std::string& line) {
    HANDLE file = g_realCreateFileW(AccessRecordPath().c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

// Stands in for CreateFileW in the child: the dump's creation is written
// down with the descriptor it carries, and whether that is the one the
// filter's installation built.
HANDLE WINAPI RecordingCreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES attributes,
                                   DWORD disposition, DWORD flags, HANDLE model) {
    const size_t length = name != nullptr ? wcslen(name) : 0;
    if (length > 4 && _wcsicmp(name + length - 4, L".dmp") == 0) {
        const SECURITY_DESCRIPTOR* descriptor =
            attributes != nullptr ? static_cast<const SECURITY_DESCRIPTOR*>(attributes->lpSecurityDescriptor)
                                  : nullptr;
        AppendAccessRecord("dump=[" + DescriptorText(descriptor) + "], built with the filter=[" +
                           (descriptor != nullptr && descriptor == g_installedDescriptor ? "1" : "0") + "]\n");
    }
    return g_realCreateFileW(name, access, share, attributes, disposition, flags, model);
}

// Points this program's imports of CreateFileW (the product code linked into
// it calls through them) at the recorder.
bool RecordDumpCreation() {
    BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const IMAGE_NT_HEADERS* headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    int redirected = 0;
    for (const IMAGE_IMPORT_DESCRIPTOR* library =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        if (library->OriginalFirstThunk == 0) continue;
        const IMAGE_THUNK_DATA* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
        IMAGE_THUNK_DATA* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const IMAGE_IMPORT_BY_NAME* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (strcmp(reinterpret_cast<const char*>(byName->Name), "CreateFileW") != 0) continue;
            DWORD protection = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &protection))
                continue;
            g_realCreateFileW = reinterpret_cast<CreateFileWFunction>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(&RecordingCreateFileW);
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), protection, &protection);
            ++redirected;
        }
    }
    return redirected > 0;
}

std::string AnsiOf(const std::wstring& text) {
    char buffer[MAX_PATH * 2] = {};
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, buffer, sizeof(buffer), nullptr, nullptr);
    return buffer;
}

}  // namespace

// Runs only as the child of the test below. A run with a product task, a
// client sign and consent, so the crash is reported; the platform host is a
// closed loopback port, so the report ends in its copy at once.
TEST(CrashFilterChild, FaultsOnAWorkerThread) {
    const std::wstring mode = startuptest::ChildMode();
    if (mode != L"crash" && mode != L"crash-holding-track-lock") GTEST_SKIP() << "runs only as a child";
    InitLogFile(L"vqIXO.log");
    // The reports' time is short, and counts from the end of the dump: a dump
    // that takes longer (seconds under Wine) must not cost them.
    CrashDeadlines deadlines;
    deadlines.reportsMs = 4000;
    ASSERT_TRUE(RecordDumpCreation());
    AppendAccessRecord("before=[" + DescriptorText(CrashDumpDescriptor()) + "]\n");
    InstallCrashFilter(deadlines);
    // Built before any crash: the filter itself allocates nothing for it.
    g_installedDescriptor = CrashDumpDescriptor();
    AppendAccessRecord("installed=[" + DescriptorText(g_installedDescriptor) + "]\n");
    g_isJoinExp = true;
    SetTrackString("client_sign", L"{c0ffee00-0000-4000-8000-000000000001}");
    SetTrackString("product_id", kProductId);
    SetTrackBaseUrl(L"http://127.0.0.1:1/");
    TaskInfo task;
    task.type = PT_PRODUCT;
    task.pid = 9200001;
    g_ixoMgr.tasks.push_back(task);
    g_holdTrackLock = mode == L"crash-holding-track-lock";
    HANDLE worker = CreateThread(nullptr, 0, FaultingWorker, nullptr, 0, nullptr);
    ASSERT_NE(nullptr, worker);
    WaitForSingleObject(worker, INFINITE);
    Sleep(INFINITE);  // only the filter ends this process
}

// The dump holds the memory of an elevated process, and the folder beside
// the program may be any user's: only Administrators and SYSTEM may open it,
// nothing is inherited from the folder, and the list is the one built when
// the filter was installed.
const char kDumpAccess[] = "D:P(A;;FA;;;BA)(A;;FA;;;SY)";

TEST(CrashFilter, WritesTheDumpFirstAndEndsTheProcessEvenWithATrackLockHeld) {
    const std::wstring dump = startuptest::SelfPath() + L".dmp";
    struct Case {
        const wchar_t* mode;
        bool closeType;  // the track record could be written and reported
    };
    const Case cases[] = {{L"crash", true}, {L"crash-holding-track-lock", false}};
    for (const Case& c : cases) {
        const std::string what(c.mode, c.mode + wcslen(c.mode));
        DeleteFileW(dump.c_str());
        DeleteFileW(AccessRecordPath().c_str());
        testsupport::ScratchDir temp;
        testsupport::ScopedEnvironment tmp(L"TMP", temp.Path().c_str());
        testsupport::ScopedEnvironment tempVariable(L"TEMP", temp.Path().c_str());

        // The deadline thread would end a hung filter 4 s after the dump; the
        // child must end before it, by the filter's own hand.
        const startuptest::ChildRun run =
            startuptest::RunChild(c.mode, L"CrashFilterChild.*", L"", 120000);
        ASSERT_TRUE(run.started) << what;
        ASSERT_TRUE(run.ended) << what << ": the process did not end";
        EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), run.exitCode) << what;

        const std::string dumped = testsupport::ReadFileBytes(dump);
        ASSERT_GE(dumped.size(), 4u) << what << ": no dump";
        EXPECT_EQ("MDMP", dumped.substr(0, 4)) << what;
        EXPECT_EQ(testsupport::ReadFileBytes(AccessRecordPath()),
                  std::string("before=[none]\ninstalled=[") + kDumpAccess + "]\ndump=[" + kDumpAccess +
                      "], built with the filter=[1]\n")
            << what;

        // The filter's last line: it got through every step without a hang.
        const std::string log = testsupport::ReadFileBytes(temp.File(L"Talvenor\\IXO\\vqIXO.log"));
        const size_t line = log.find("[ERROR] crash, code=[0xC0000005]");
        ASSERT_NE(std::string::npos, line) << what << ": " << log;
        const std::string crashLine = log.substr(line, log.find('\n', line) - line);
        EXPECT_NE(std::string::npos, crashLine.find("section=[.text]")) << crashLine;
        EXPECT_NE(std::string::npos, crashLine.find("dump=[1]")) << crashLine;
        EXPECT_NE(std::string::npos, crashLine.find(c.closeType ? "closetype=[1], report=[1]" : "closetype=[0], report=[0]"))
            << crashLine;

        const std::string report = ReportCopy(temp.Path());
        if (!c.closeType) {
            EXPECT_EQ("", report) << what;
            continue;
        }
        ASSERT_FALSE(report.empty()) << what << ": no report copy";
        for (const std::string& member :
             {std::string("\"closetype\":\"5\""), std::string("\"crash\":\"1\""),
              std::string("\"crashcode\":\"3221225477\""), std::string("\"crashsection\":\".text\"")}) {
            EXPECT_NE(std::string::npos, report.find(member)) << member << " in " << report;
        }
        // The path as the report writes it: ANSI, its backslashes escaped.
        std::string path = AnsiOf(startuptest::SelfPath());
        std::string escaped;
        for (char ch : path) escaped += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
        EXPECT_NE(std::string::npos, report.find("\"crashfilename\":\"" + escaped + "\"")) << report;
    }
    DeleteFileW(dump.c_str());
    DeleteFileW(AccessRecordPath().c_str());
}
