// Window benchmark: the same 600 x 400 window made twice, once skinned from a
// skin file in a zip, once from native STATIC and BUTTON controls, measured
// side by side in one process. Prints the median of the rounds for creation
// up to the first completed paint and for one full repaint, the ratios, and
// the framework log's share of the skinned figures.
//
// The skin zip is read into memory and kept open, as the installer keeps its
// skin (a zip held in a module resource). The skinned window's creation
// counts from its object's construction (its paint manager starts GDI+).
//
//   window_bench.exe <skin zip> [rounds]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "foundation/system/own_temp_folder.h"
#include "foundation/system/plain_file.h"
#include "tools/window_bench/log_meter.h"
#include "tools/window_bench/native_window.h"
#include "uiframework/core/base/framework_log.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/window/window_impl_base.h"

namespace {

const int kWidth = 600;
const int kHeight = 400;
const int kNativeControls = 51;  // as many as the skin's controls

class SkinnedWindow : public SkinUI::WindowImplBase {
protected:
    const wchar_t* GetWndClassName() const override { return L"WindowBenchSkinned"; }
    SkinUI::CUIString GetSkinSource() override { return L"skin.xml"; }
};

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Paints everything that is invalid, children included, before returning.
void PaintNow(HWND hwnd) { RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }

void RepaintAll(HWND hwnd) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

struct Times {
    std::vector<double> firstPaint;
    std::vector<double> repaint;
    long firstPaintLogLines = 0;  // framework log lines, all rounds together
    long repaintLogLines = 0;
};

// One round: create and show the window, paint it, then time one full repaint.
void Measure(const std::function<HWND()>& create, Times& times) {
    const long linesBefore = windowbench::LogLinesSoFar();
    const double start = Now();
    SetLastError(0);
    HWND hwnd = create();
    if (!hwnd) {
        // Without a display (Wine's "no driver could be loaded") creation
        // fails after WM_CREATE and leaves no error code of its own.
        std::fprintf(stderr, "window_bench: the window could not be created (error %lu; is the display running?)\n",
                     GetLastError());
        std::exit(2);
    }
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    PaintNow(hwnd);
    GdiFlush();
    times.firstPaint.push_back(Now() - start);
    const long linesAfterPaint = windowbench::LogLinesSoFar();
    times.firstPaintLogLines += linesAfterPaint - linesBefore;
    Pump();
    const long linesBeforeRepaint = windowbench::LogLinesSoFar();
    const double before = Now();
    RepaintAll(hwnd);
    GdiFlush();
    times.repaint.push_back(Now() - before);
    times.repaintLogLines += windowbench::LogLinesSoFar() - linesBeforeRepaint;
    DestroyWindow(hwnd);
    Pump();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

void PrintRow(const char* what, double ours, double native, double goal) {
    const double ratio = ours / native;
    std::printf("  %-28s ours %8.2f ms   native %8.2f ms   ratio %5.2f   goal <= %.1f  %s\n", what, ours, native,
                ratio, goal, ratio <= goal ? "met" : "MISSED");
}

// The whole file, or empty when it cannot be read.
std::vector<unsigned char> ReadWholeFile(const wchar_t* path) {
    std::vector<unsigned char> bytes;
    FILE* file = _wfopen(path, L"rb");
    if (!file) return bytes;
    unsigned char block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0) bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
    return bytes;
}

HWND CreateSkinnedWindow(SkinnedWindow*& window) {
    window = new SkinnedWindow;
    return window->Create(nullptr, L"skinned", WS_POPUP, 0, 0, 0, kWidth, kHeight);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_bench <skin zip> [rounds]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, _wtoi(argv[2])) : 20;
    // OLE on this thread, so that each window registers its drop target as it
    // would in a program that uses drag and drop or the embedded browser.
    OleInitialize(nullptr);
    SkinUI::CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    // Kept alive for the whole run: the open zip reads from it.
    static std::vector<unsigned char> skinZip = ReadWholeFile(argv[1]);
    if (skinZip.empty() ||
        !SkinUI::CPaintManagerUI::SetResourceZip(skinZip.data(), static_cast<unsigned long>(skinZip.size()))) {
        std::fprintf(stderr, "window_bench: cannot open the skin zip %ls\n", argv[1]);
        return 2;
    }
    // The framework log goes where the program puts it, reached as it reaches it.
    SkinUI::SetFrameworkLogPlace(OwnTempFolder(), {&OpenPlainFile, &RenamePlainFile});
    windowbench::StartLogCounting();

    Times ours, native;
    // A warm-up round of each, so that neither side pays for loading the
    // system's libraries and fonts in its first figure.
    Times warmUp;
    SkinnedWindow* warm = nullptr;
    Measure([&] { return CreateSkinnedWindow(warm); }, warmUp);
    delete warm;
    Measure([] { return windowbench::CreateNativeWindow(kWidth, kHeight, kNativeControls); }, warmUp);

    std::vector<double> logLineMs;  // sampled every round, under the same load
    for (int i = 0; i < rounds; ++i) {
        SkinnedWindow* window = nullptr;
        Measure([&] { return CreateSkinnedWindow(window); }, ours);
        delete window;
        logLineMs.push_back(windowbench::TimeOneLogLine(20));
        Measure([] { return windowbench::CreateNativeWindow(kWidth, kHeight, kNativeControls); }, native);
    }

    std::printf("window benchmark: %d x %d, %d controls each, median of %d rounds\n", kWidth, kHeight,
                kNativeControls, rounds);
    PrintRow("creation to first paint", Median(ours.firstPaint), Median(native.firstPaint), 0.5);
    PrintRow("full repaint", Median(ours.repaint), Median(native.repaint), 1.0);
    // The skinned window writes a framework log line for every map lookup
    // (control attributes, styles, images, image descriptions): its share.
    const double lineMs = Median(logLineMs);
    const double creationLines = static_cast<double>(ours.firstPaintLogLines) / rounds;
    const double repaintLines = static_cast<double>(ours.repaintLogLines) / rounds;
    std::printf("  framework log: %.0f lines per creation, %.0f per repaint; written in a row a line takes\n"
                "  %.3f ms here, roughly %.2f ms of the creation and %.2f ms of the repaint\n",
                creationLines, repaintLines, lineMs, creationLines * lineMs, repaintLines * lineMs);
    OleUninitialize();
    return 0;
}
