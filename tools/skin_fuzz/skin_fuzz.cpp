// skin_fuzz: the window framework's own fuzzer. It feeds mutated inputs of
// one target (skin, text, zip, image; fuzz_targets.h) through the
// framework, in batches run by child processes of its own: each input under
// a watchdog for time and memory (input_watch.h), each crash, hang or
// runaway allocation kept as a file in the output folder, counts at the end.
// It reads and writes only its corpus, its output folder and a scratch
// folder; it opens nothing and sends nothing. See README.md.
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/skin_fuzz/file_bytes.h"
#include "tools/skin_fuzz/fuzz_targets.h"
#include "tools/skin_fuzz/input_watch.h"
#include "tools/skin_fuzz/mutator.h"

namespace {

using skinfuzz::Outcome;
using skinfuzz::Target;

// Inputs grow by repetition; a text of a few megabytes is long enough to
// show any cost that grows faster than its length.
const size_t kMaxInput = 2u * 1024 * 1024;
// A child runs at least this many inputs and for at least this long, then
// ends: process-wide state that inputs leave behind (shared fonts and
// images, GDI objects) starts afresh, and fast targets start few processes.
const unsigned kBatchInputs = 2000;
// Without --runs a batch ends only when both minimums are met, or when the run's time is up: a
// target that gets through 2000 inputs in 5 seconds goes on to 30 seconds, while a slow one goes
// on past 30 seconds to its 2000th input.
const ULONGLONG kBatchMs = 30000;
// Starting a child may fail for a moment (the system's process table).
const int kStartAttempts = 5;
// The parent does not compare with this code; it reaches the last branch there, which counts a
// crash. It must therefore differ from 0, 2 and the two exit codes of the watchdog.
const UINT kExitCrash = 0xF7;

// What a child shares with its parent: the input it runs now, and what its
// finished inputs came to.
struct SharedBlock {
    // Raised once the input and its size are in place. The parent polls it to see that the child
    // moves on, and a value of 0 after the child's end means that no input was begun.
    volatile LONG sequence;  // inputs begun
    volatile LONG size;      // bytes of the current input
    // Indexed by Outcome: 0 refused, 1 drawn, 2 skipped. Only finished inputs count, so a child
    // that dies in its 41st input leaves sequence at 41 and a sum of 40 here.
    volatile LONG outcomes[3];
    // Stays 0 when the child ends without passing through EndOnCrash, as after a timeout.
    volatile LONG exceptionCode;
    volatile LONGLONG peakBytes;  // the most any finished input committed
    // Has to stay the last field: the parent clears the block between batches only up to this
    // offset, which spares it clearing 2 MiB each time.
    char input[kMaxInput];
};

struct Options {
    Target target = Target::Skin;
    bool targetGiven = false;
    unsigned seconds = 60;
    unsigned long long runs = 0;  // 0: no limit but the time
    unsigned long long seed = 1;
    DWORD inputMs = 10000;
    size_t maxBytes = 1024ull * 1024 * 1024;
    std::wstring out;
    std::vector<std::wstring> corpora;
    std::vector<std::wstring> replay;
    // A child's part (set by the parent).
    std::wstring child;
    unsigned long long batchRuns = 0;
    unsigned long long batchMs = 0;
    bool runsBound = false;  // batchRuns is the rest of --runs, not a minimum
    bool replayCorpus = false;
};

std::string Narrow(const std::wstring& text) {
    // With -1 as the length the count includes the closing zero: "skin" gives 5, and the string
    // gets 4 characters. The second call writes its zero onto the string's own terminator. A
    // failed conversion gives 0 and so an empty string.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length > 0 ? length - 1 : 0), '\0');
    if (length > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &narrow[0], length, nullptr, nullptr);
    return narrow;
}

// Each char becomes one wchar_t with no decoding, so the text has to be ASCII.
std::wstring Wide(const char* text) { return std::wstring(text, text + strlen(text)); }

// The build machine's folders as Wine sees them: "/a/b" -> "Z:\a\b".
std::wstring WindowsPath(std::wstring path) {
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    for (wchar_t& ch : path)
        if (ch == L'/') ch = L'\\';
    // Callers append file names directly to the folder, so it must end in a backslash. An empty
    // path stays empty and does not turn into the root.
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    return path;
}

void LoadFolder(const std::wstring& folder, std::vector<std::string>& corpus) {
    WIN32_FIND_DATAW found = {};
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        // In a do-while loop, continue goes to the condition, so a skipped folder ("." and ".."
        // too) still moves the search on.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string bytes;
        if (skinfuzz::ReadFileBytes(folder + found.cFileName, kMaxInput, bytes)) corpus.push_back(bytes);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

bool ParseOptions(int argc, wchar_t** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring name = argv[i];
        const wchar_t* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Reads the next argument as a decimal number and steps over it; a missing value fails the
        // whole parse. Text without digits gives 0, which for --runs means no limit.
        auto number = [&](unsigned long long& field) {
            if (!value) return false;
            field = wcstoull(value, nullptr, 10);
            ++i;
            return true;
        };
        unsigned long long scratch = 0;
        if (name == L"--target" && value) {
            if (!skinfuzz::ParseTarget(Narrow(value), &options.target)) return false;
            options.targetGiven = true;
            ++i;
        } else if (name == L"--seconds") {
            if (!number(scratch)) return false;
            options.seconds = static_cast<unsigned>(scratch);
        } else if (name == L"--runs") {
            if (!number(options.runs)) return false;
        } else if (name == L"--seed") {
            if (!number(options.seed)) return false;
        } else if (name == L"--input-seconds") {
            if (!number(scratch)) return false;
            options.inputMs = static_cast<DWORD>(scratch * 1000);
        } else if (name == L"--max-mb") {
            if (!number(scratch)) return false;
            options.maxBytes = static_cast<size_t>(scratch) * 1024 * 1024;
        } else if (name == L"--out" && value) {
            options.out = WindowsPath(value);
            ++i;
        } else if (name == L"--corpus" && value) {
            options.corpora.push_back(WindowsPath(value));
            ++i;
        } else if (name == L"--replay") {
            // Takes the whole rest of the command line, so --replay has to come last. The names
            // are kept as given, because WindowsPath would put a backslash after them.
            for (++i; i < argc; ++i) options.replay.push_back(argv[i]);
        } else if (name == L"--child" && value) {
            options.child = value;
            ++i;
        } else if (name == L"--batch-runs") {
            if (!number(options.batchRuns)) return false;
        } else if (name == L"--batch-ms") {
            if (!number(options.batchMs)) return false;
        } else if (name == L"--replay-corpus") {
            options.replayCorpus = true;
        } else if (name == L"--runs-bound") {
            options.runsBound = true;
        } else {
            return false;
        }
    }
    // A target is required in each mode, also for a child, which is why the parent passes --target
    // on.
    return options.targetGiven;
}

void Usage() {
    fprintf(stderr,
            "usage: skin_fuzz --target skin|text|zip|image [--seconds N] [--runs N] [--seed N]\n"
            "                 [--input-seconds N] [--max-mb N] [--out FOLDER] [--corpus FOLDER]...\n"
            "       skin_fuzz --target T --replay FILE...\n");
}

SharedBlock* g_block = nullptr;

// The input already lies in the shared block, so only the exception code is added here. Ending the
// process at once avoids running destructors or exit handlers on state that the crash may have
// damaged; the return is there for the signature.
LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* info) {
    if (g_block) g_block->exceptionCode = static_cast<LONG>(info->ExceptionRecord->ExceptionCode);
    TerminateProcess(GetCurrentProcess(), kExitCrash);
    return EXCEPTION_EXECUTE_HANDLER;
}

// A child: a batch of inputs, each written to the shared block before it runs.
int RunChild(const Options& options) {
    // Opened by name, as the child inherits no handles. Each return of 2 before the first input
    // tells the parent that setting up failed, and the parent then ends the whole run.
    HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, options.child.c_str());
    if (!mapping) return 2;
    g_block = static_cast<SharedBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SharedBlock)));
    if (!g_block) return 2;
    // Without these modes a crash could put up a message box and leave the child waiting until the
    // parent's timeout, to be counted as slow.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(&EndOnCrash);

    std::vector<std::string> corpus;
    for (const std::wstring& folder : options.corpora) LoadFolder(folder, corpus);
    // Mutator::Next needs a corpus that is not empty, so a single space stands in when no file was
    // read.
    if (corpus.empty()) corpus.push_back(std::string(1, ' '));
    skinfuzz::World world;
    if (!world.IsReady()) return 2;
    skinfuzz::InputWatch watch(options.inputMs, options.maxBytes);
    skinfuzz::Mutator mutator(options.target, options.seed);
    const ULONGLONG started = GetTickCount64();
    // The parent passes the time left of the whole run, so a batch begun late starts no input
    // after that time.
    const ULONGLONG deadline = started + options.batchMs;
    for (unsigned long long i = 0; GetTickCount64() < deadline; ++i) {
        // With --runs 5000 and time enough, the batches are 2000, 2000 and 1000 inputs, and
        // runsBound stops each one exactly there. Without --runs, batchRuns is a minimum and the
        // time has to pass as well.
        if (i >= options.batchRuns && (options.runsBound || GetTickCount64() - started >= kBatchMs)) break;
        // The first batch runs the corpus files unchanged before it mutates: with 300 files,
        // inputs 0 to 299 are the files and input 300 is the first new one.
        const std::string input =
            options.replayCorpus && i < corpus.size() ? corpus[static_cast<size_t>(i)] : mutator.Next(corpus, kMaxInput);
        // The bytes and the size go in before the sequence is raised, and all of it before the
        // input runs. If the process dies in Run, the block then holds the input that did it. The
        // input must fit kMaxInput, the limit given to both LoadFolder and Next.
        memcpy(g_block->input, input.data(), input.size());
        g_block->size = static_cast<LONG>(input.size());
        InterlockedIncrement(&g_block->sequence);
        watch.Begin();
        const Outcome outcome = skinfuzz::Run(options.target, world, input);
        const size_t peak = watch.End();
        InterlockedIncrement(&g_block->outcomes[static_cast<int>(outcome)]);
        // A plain compare and store is enough, because the child alone writes this while it runs
        // and the parent reads it after the child has ended.
        if (static_cast<LONGLONG>(peak) > g_block->peakBytes) g_block->peakBytes = static_cast<LONGLONG>(peak);
    }
    return 0;
}

// --replay: each file once, in this process, under the same watchdog.
int RunReplay(const Options& options) {
    // No shared block and no exception filter are set up here, so a crash takes the system's usual
    // way, for example to a debugger.
    skinfuzz::World world;
    if (!world.IsReady()) return 2;
    skinfuzz::InputWatch watch(options.inputMs, options.maxBytes);
    for (const std::wstring& file : options.replay) {
        std::string input;
        if (!skinfuzz::ReadFileBytes(file, kMaxInput, input)) {
            fprintf(stderr, "%s: cannot read\n", Narrow(file).c_str());
            return 2;
        }
        watch.Begin();
        const Outcome outcome = skinfuzz::Run(options.target, world, input);
        const size_t peak = watch.End();
        // In the order of Outcome's values, like the counters in the shared block.
        static const char* const names[] = {"refused", "drawn", "skipped"};
        printf("%s: %s, %zu KiB committed at most\n", Narrow(file).c_str(), names[static_cast<int>(outcome)],
               peak / 1024);
    }
    return 0;
}

struct Totals {
    unsigned long long outcomes[3] = {};
    unsigned long long crashes = 0, slow = 0, large = 0, batches = 0;
    long long peakBytes = 0;
};

void KeepFinding(const Options& options, const SharedBlock& block, const char* kind, unsigned long long batch,
                 Totals& totals) {
    // The caller raises its counter after this call, so the number grows with each finding and
    // keeps names apart. A crash in batch 7 after two earlier findings is named crash-7-2 plus the
    // target's extension. With no --out folder the file goes to the current folder.
    const unsigned long long found = totals.crashes + totals.slow + totals.large;
    const std::wstring name = options.out + Wide(kind) + L"-" + std::to_wstring(batch) + L"-" +
                              std::to_wstring(found) + Wide(skinfuzz::TargetExtension(options.target));
    // The child that died may have overwritten the block, so its size is checked before it is
    // used; one out of range keeps an empty file.
    const size_t size = block.size > 0 && static_cast<size_t>(block.size) <= kMaxInput ? block.size : 0;
    const bool kept = skinfuzz::WriteFileBytes(name, block.input, size);
    printf("skin_fuzz: %s (exception %08lx), input of %zu bytes %s %s\n", kind,
           static_cast<unsigned long>(block.exceptionCode), size, kept ? "kept as" : "NOT kept as",
           Narrow(name).c_str());
    fflush(stdout);
}

int RunParent(const Options& options) {
    wchar_t path[MAX_PATH] = {};
    if (GetModuleFileNameW(nullptr, path, MAX_PATH) == 0) return 2;
    const std::wstring self(path);
    // The process id keeps the blocks of several fuzzers running at once apart.
    const std::wstring mappingName = L"skin_fuzz_" + std::to_wstring(GetCurrentProcessId());
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SharedBlock),
                                        mappingName.c_str());
    if (!mapping) return 2;
    SharedBlock* block = static_cast<SharedBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SharedBlock)));
    if (!block) return 2;
    // The result is not needed: the folder may exist already, and a file that cannot be written is
    // reported by KeepFinding.
    if (!options.out.empty()) CreateDirectoryW(options.out.c_str(), nullptr);

    Totals totals;
    bool failedToStart = false;
    const ULONGLONG start = GetTickCount64();
    const ULONGLONG end = start + options.seconds * 1000ull;
    unsigned long long begun = 0;
    while (GetTickCount64() < end && (options.runs == 0 || begun < options.runs)) {
        const unsigned long long batch = totals.batches++;
        unsigned long long runs = kBatchInputs;
        // The loop's condition keeps begun below options.runs, so the subtraction cannot wrap.
        if (options.runs != 0 && options.runs - begun < runs) runs = options.runs - begun;
        // Clears what the last child left; an old sequence or exception code would otherwise be
        // taken for the new child's.
        memset(block, 0, offsetof(SharedBlock, input));
        // Each batch gets its own seed: seed 1 gives 1000003, 1000004 and so on, and seed 2 starts
        // at 2000006, so neighbouring seeds do not share batches until a run has over a million of
        // them.
        std::wstring command = L"\"" + self + L"\" --target " + Wide(skinfuzz::TargetName(options.target)) +
                               L" --child " + mappingName + L" --seed " + std::to_wstring(options.seed * 1000003 + batch) +
                               L" --batch-runs " + std::to_wstring(runs) + L" --batch-ms " +
                               std::to_wstring(end - GetTickCount64()) + L" --input-seconds " +
                               std::to_wstring(options.inputMs / 1000) + L" --max-mb " +
                               std::to_wstring(options.maxBytes / (1024 * 1024));
        // The closing backslash is cut off because it would escape the quote after it and join the
        // next options to the path. WindowsPath puts it back in the child.
        for (const std::wstring& folder : options.corpora) command += L" --corpus \"" + folder.substr(0, folder.size() - 1) + L"\"";
        if (batch == 0) command += L" --replay-corpus";
        if (options.runs != 0) command += L" --runs-bound";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        bool started = false;
        for (int attempt = 0; attempt < kStartAttempts && !started; ++attempt) {
            if (attempt > 0) Sleep(1000);
            started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                     &process) != FALSE;
        }
        if (!started) {
            fprintf(stderr, "skin_fuzz: cannot start a child (%lu); the run ends here\n", GetLastError());
            failedToStart = true;
            break;
        }
        CloseHandle(process.hThread);
        // The child's own watchdog ends a slow input; this one ends a child
        // whose watchdog cannot run any more.
        LONG lastSequence = -1;
        // Starting from -1 makes the first poll count as a change, so setting up gets the same
        // allowance as an input. With the default 10 seconds per input that is 3 * 10 + 10 = 40
        // seconds without progress.
        ULONGLONG lastChange = GetTickCount64();
        DWORD code = STILL_ACTIVE;
        while (WaitForSingleObject(process.hProcess, 250) == WAIT_TIMEOUT) {
            if (block->sequence != lastSequence) {
                lastSequence = block->sequence;
                lastChange = GetTickCount64();
            } else if (GetTickCount64() - lastChange > 3ull * options.inputMs + 10000) {
                // The watchdog's own exit code makes this end count as slow below. The loop then
                // waits on until the process is really gone.
                TerminateProcess(process.hProcess, skinfuzz::kExitTooSlow);
            }
        }
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hProcess);
        for (int i = 0; i < 3; ++i) totals.outcomes[i] += static_cast<unsigned long long>(block->outcomes[i]);
        if (block->peakBytes > totals.peakBytes) totals.peakBytes = block->peakBytes;
        // Includes the input that ended the child, so that one counts towards --runs too.
        begun += static_cast<unsigned long long>(block->sequence);
        if (code == 0) continue;
        if (code == skinfuzz::kExitTooSlow) {
            KeepFinding(options, *block, "slow", batch, totals);
            ++totals.slow;
        } else if (code == skinfuzz::kExitTooLarge) {
            KeepFinding(options, *block, "large", batch, totals);
            ++totals.large;
        } else if (code == 2 && block->sequence == 0) {
            // The next child would most likely fail in the same way, so the run stops here,
            // without a summary.
            fprintf(stderr, "skin_fuzz: a child could not set up (corpus, scratch folder)\n");
            return 2;
        } else {
            // Takes any other exit code, so deaths that bypass the exception filter, such as
            // abort, are kept as well.
            KeepFinding(options, *block, "crash", batch, totals);
            ++totals.crashes;
        }
    }
    const double minutes = (GetTickCount64() - start) / 60000.0;
    char summary[512];
    snprintf(summary, sizeof(summary),
             "target %s: %llu inputs in %.1f minutes (%llu drawn, %llu refused, %llu skipped as reaching outside), "
             "%llu crashes, %llu too slow, %llu too large; most memory an input committed: %lld MiB; %llu batches\n",
             skinfuzz::TargetName(options.target), begun, minutes, totals.outcomes[1], totals.outcomes[0],
             totals.outcomes[2], totals.crashes, totals.slow, totals.large, totals.peakBytes >> 20, totals.batches);
    fputs(summary, stdout);
    if (!options.out.empty()) skinfuzz::WriteFileBytes(options.out + L"summary.txt", summary, strlen(summary));
    // Findings come before a failed start: 1 means something was found, 2 that the run could not
    // go on, 0 neither.
    if (totals.crashes + totals.slow + totals.large != 0) return 1;
    return failedToStart ? 2 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return 2;
    }
    // Filled in before the mode is chosen, so the parent hands the default folder to its children
    // as an ordinary --corpus.
    if (options.corpora.empty()) {
        // The seeds of the source tree the program was built from.
        options.corpora.push_back(WindowsPath(Wide(SKIN_FUZZ_SEEDS) + L"/" + Wide(skinfuzz::TargetName(options.target))));
    }
    if (!options.replay.empty()) return RunReplay(options);
    if (!options.child.empty()) return RunChild(options);
    return RunParent(options);
}
