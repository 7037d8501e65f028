// The temporary file beside the target and its resume trailer.
//
// Trailer layout behind the file's total size bytes (little-endian):
//   n pairs of int64 (first byte still missing, last byte of that range)
//   int64 n
// The trailer names every byte not yet in the file, whatever the state of the
// connection or segment that owned it; bytes it does not name count as held.
// Pairs never overlap; adjacent pairs are pieces of one range, which keep the
// trailer at its length when the ranges grow fewer.
#include "download/multi_downloader.h"

#include <algorithm>
#include <ctime>

#include "download/engine_sleep.h"
#include "download/no_link_file.h"
#include "foundation/system/held_folder.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/download_error_code.h"
#include "foundation/system/paths.h"
#include "foundation/system/text_convert.h"

namespace ns_FYR {

namespace {

constexpr int kCutTries = 15;
constexpr int64_t kPairBytes = 16;
// A trailer is kept at its length up to this many pairs (1 MiB); a longer one
// could only be left by something else than this program.
constexpr int64_t kMostKeptPairs = 65536;

// A connection's buffer reaches the file in one write under the file lock,
// handed to the system in pieces that never cross a boundary of this block
// (the size of the views in which the Windows cache maps a file, so nothing
// is lost there). The page cache of Linux under Wine takes its blocks as
// large as a write allows; on a virtual machine that hands free memory back
// to its host, blocks of 1 MiB and more mostly come from memory handed back,
// and faulting it in again made whole downloads up to twice as slow
// (README, "Benchmark").
constexpr int64_t kWriteBlock = 262144;

int HandleNumber(HANDLE handle)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(handle));
}

bool SeekTo(HANDLE file, int64_t offset)
{
    LARGE_INTEGER position;
    position.QuadPart = offset;
    return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) != FALSE;
}

bool ReadAt(HANDLE file, int64_t offset, void* data, DWORD length)
{
    DWORD read = 0;
    return SeekTo(file, offset) && ReadFile(file, data, length, &read, nullptr) && read == length;
}

bool GetSize(HANDLE file, int64_t* size)
{
    LARGE_INTEGER value;
    if (!GetFileSizeEx(file, &value)) {
        return false;
    }
    *size = value.QuadPart;
    return true;
}

// Recorded ranges are cut into about equal pieces, none below this, when
// there are fewer of them than connections.
constexpr int64_t kSmallestResumePiece = 1048576;

// Neighbouring remainders are recorded as one range, so a file killed before
// its connections had saved much names the whole file in a single range:
// resumed as it stands, that range would come over one connection while the
// others sit idle. With fewer ranges than connections, each range is cut into
// pieces of about the missing bytes' share per connection.
std::vector<std::pair<int64_t, int64_t>> SpreadOverConnections(const std::map<int64_t, int64_t>& ranges,
                                                               int connections)
{
    std::vector<std::pair<int64_t, int64_t>> pieces(ranges.begin(), ranges.end());
    int64_t missing = 0;
    for (const auto& range : ranges) {
        missing += range.second - range.first + 1;
    }
    if (connections <= static_cast<int>(ranges.size()) || missing <= 0) {
        return pieces;
    }
    const int64_t share = std::max<int64_t>((missing + connections - 1) / connections, kSmallestResumePiece);
    pieces.clear();
    for (const auto& range : ranges) {
        const int64_t length = range.second - range.first + 1;
        const int64_t count = std::max<int64_t>(length / share, 1);
        const int64_t size = (length + count - 1) / count;
        for (int64_t first = range.first; first <= range.second; first += size) {
            pieces.emplace_back(first, std::min(first + size - 1, range.second));
        }
    }
    return pieces;
}

// The missing ranges (ascending, apart from each other) as exactly `count`
// pieces, count being more than there are ranges: ranges are cut into
// adjacent pieces, which the reader joins again. Only when fewer bytes are
// missing than pieces are needed, held bytes next to the ranges are named as
// well (they are fetched again); a missing byte is never left out. total must
// be at least count.
std::vector<std::pair<int64_t, int64_t>> PadToCount(std::vector<std::pair<int64_t, int64_t>> ranges, int64_t count,
                                                    int64_t total)
{
    int64_t missing = 0;
    for (const auto& range : ranges) {
        missing += range.second - range.first + 1;
    }
    int64_t need = count - missing;
    if (need > 0) {
        // Upwards from the last range, then downwards from each range to the
        // one before it; the file has at least count bytes, so this ends.
        const int64_t up = std::min(need, total - 1 - ranges.back().second);
        ranges.back().second += up;
        need -= up;
        for (size_t k = ranges.size(); k-- > 0 && need > 0;) {
            const int64_t floor = k > 0 ? ranges[k - 1].second + 1 : 0;
            const int64_t down = std::min(need, ranges[k].first - floor);
            ranges[k].first -= down;
            need -= down;
        }
    }
    std::vector<std::pair<int64_t, int64_t>> pieces;
    pieces.reserve(static_cast<size_t>(count));
    int64_t extra = count - static_cast<int64_t>(ranges.size());
    for (const auto& range : ranges) {
        const int64_t length = range.second - range.first + 1;
        const int64_t parts = 1 + std::min(extra, length - 1);
        extra -= parts - 1;
        // parts pieces of about equal length, the longer ones first.
        int64_t first = range.first;
        for (int64_t part = 0; part < parts; ++part) {
            const int64_t size = length / parts + (part < length % parts ? 1 : 0);
            pieces.emplace_back(first, first + size - 1);
            first += size;
        }
    }
    return pieces;
}

struct FileCloser {
    HANDLE handle;
    ~FileCloser()
    {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
};

} // namespace

int CMultiDownloader::CreatePresizedFile(const std::wstring& path, int* error, int64_t size)
{
    int ignored = 0;
    int& lastError = error != nullptr ? *error : ignored;
    lastError = 0;
    if (path.empty()) {
        return 3;
    }
    const std::string utf8Path = WideToUtf8(path);
    // The old file goes through its own handle, in its held folder.
    if (!DeleteHeldFile(path)) {
        lastError = static_cast<int>(GetLastError());
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_WARN, "[WARN] before create, delete file=[%s], error=[%d].", utf8Path.c_str(),
                               lastError);
        }
    }
    const size_t slash = path.rfind(L'\\');
    if (slash != std::wstring::npos) {
        const std::wstring folder = path.substr(0, slash);
        if (!folder.empty() && !IsDirectory(folder)) {
            CreateDirectories(folder);
        }
    }

    HANDLE file = CreateFileNoLink(path, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    lastError = static_cast<int>(GetLastError());
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] create file=[%s], hFile=[%d], error=[%d].", utf8Path.c_str(),
                           HandleNumber(file), lastError);
    }
    if (file == INVALID_HANDLE_VALUE) {
        if (lastError != ERROR_ALREADY_EXISTS && lastError != ERROR_SHARING_VIOLATION) {
            return 1;
        }
        file = CreateFileNoLink(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL);
        lastError = static_cast<int>(GetLastError());
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_INFO, "[INFO] open file=[%s] for write, hFile=[%d], error=[%d].", utf8Path.c_str(),
                               HandleNumber(file), lastError);
        }
        if (file == INVALID_HANDLE_VALUE) {
            return 1;
        }
    }

    int result = 0;
    if (size > 0) {
        LARGE_INTEGER position;
        position.QuadPart = size;
        LARGE_INTEGER reached;
        reached.QuadPart = 0;
        if (!SetFilePointerEx(file, position, &reached, FILE_BEGIN)) {
            lastError = static_cast<int>(GetLastError());
            result = lastError == ERROR_NEGATIVE_SEEK ? 2 : 1;
        } else if (reached.QuadPart != size) {
            lastError = static_cast<int>(GetLastError());
            result = 1;
        } else if (!SetEndOfFile(file)) {
            lastError = static_cast<int>(GetLastError());
            result = 2;
        }
    }
    CloseHandle(file);
    if (result != 0) {
        DeleteHeldFile(path);
    }
    return result;
}

bool CMultiDownloader::CreateTempFile(const std::wstring& path, int64_t totalSize)
{
    int error = 0;
    const int result = CreatePresizedFile(path, &error, totalSize);
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] multi, create tmp file=[%s], ret=[%d][%d].", WideToUtf8(path).c_str(),
                           result, error);
    }
    if (result == 0) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
        return true;
    }
    if (result == 2) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, disk space not enough!");
        }
        m_status.store(DOWNLOAD_DISK_FULL);
        Notify(TASK_EVT_PKG_OPT_FAILED, nullptr, PKG_OPT_DISK_SPACE, error);
        return false;
    }
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, create null file failed!");
    }
    m_status.store(DOWNLOAD_FILE_OPERATION_FAILED);
    Notify(TASK_EVT_PKG_OPT_FAILED, nullptr, PKG_OPT_CREATE_TEMP, error);
    return false;
}

bool CMultiDownloader::OpenTempFile(const std::wstring& path)
{
    HANDLE file = CreateFileNoLink(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_fileMutex);
    if (m_tempFile != INVALID_HANDLE_VALUE) {
        CloseHandle(m_tempFile);
    }
    m_tempFile = file;
    return true;
}

void CMultiDownloader::CloseTempFile()
{
    // A trailer write still running would otherwise lose its file, or land
    // behind a file whose trailer was just cut.
    WaitForTrailerWriter();
    std::lock_guard<std::mutex> lock(m_fileMutex);
    if (m_tempFile == INVALID_HANDLE_VALUE) {
        return;
    }
    const ULONGLONG start = GetTickCount64();
    const BOOL flushed = FlushFileBuffers(m_tempFile);
    const DWORD error = GetLastError();
    const int cost = static_cast<int>(GetTickCount64() - start);
    if (g_simpleLog) {
        if (flushed) {
            g_simpleLog->Write(LOG_INFO, "[INFO] multi, flush file buffers ok, cost=[%d]ms.", cost);
        } else {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, flush file buffers failed! err=[%d], cost=[%d]ms.",
                               static_cast<int>(error), cost);
        }
    }
    CloseHandle(m_tempFile);
    m_tempFile = INVALID_HANDLE_VALUE;
}

int64_t CMultiDownloader::Write(int64_t offset, int64_t length, const void* data)
{
    return WriteAt(offset, length, data, false) ? length : 0;
}

bool CMultiDownloader::WriteAt(int64_t offset, int64_t length, const void* data, bool cut)
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    return WriteAtLocked(offset, length, data, cut);
}

bool CMultiDownloader::WriteAtLocked(int64_t offset, int64_t length, const void* data, bool cut)
{
    if (m_tempFile == INVALID_HANDLE_VALUE || length < 0 || (length > 0 && data == nullptr)) {
        return false;
    }
    if (!SeekTo(m_tempFile, offset)) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, write file data failed! seek failed, err=[%d].",
                               static_cast<int>(GetLastError()));
        }
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    int64_t position = offset;
    int64_t left = length;
    while (left > 0) {
        const int64_t blockEnd = (position / kWriteBlock + 1) * kWriteBlock;
        const DWORD chunk = static_cast<DWORD>(std::min(left, blockEnd - position));
        DWORD written = 0;
        if (!WriteFile(m_tempFile, bytes, chunk, &written, nullptr) || written != chunk) {
            if (g_simpleLog) {
                g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, write file data failed! write size=[%d], err=[%d].",
                                   static_cast<int>(length), static_cast<int>(GetLastError()));
            }
            return false;
        }
        bytes += chunk;
        position += chunk;
        left -= chunk;
    }
    if (cut && !SetEndOfFile(m_tempFile) && g_simpleLog) {
        g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, write file data failed! set end, err=[%d].",
                           static_cast<int>(GetLastError()));
    }
    return true;
}

bool CMultiDownloader::ReadResumeTrailer(const std::wstring& path, int64_t totalSize,
                                         std::map<int64_t, int64_t>* ranges)
{
    if (ranges == nullptr || totalSize <= 0) {
        return false;
    }
    ranges->clear();
    // A trailer read through a link could name ranges of another file.
    FileCloser file{OpenHeldFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING)};
    int64_t size = 0;
    if (file.handle == INVALID_HANDLE_VALUE || !GetSize(file.handle, &size) || size <= totalSize) {
        return false;
    }
    int64_t count = 0;
    if (size - totalSize < 8 || !ReadAt(file.handle, size - 8, &count, sizeof(count)) || count < 1) {
        return false;
    }
    // A trailer is exactly as long as its count says. A write cut short by a
    // kill leaves a length that does not fit, or a count still zero: either
    // way no trailer, and the next run starts afresh rather than trusting it.
    if (count > (size - totalSize - 8) / kPairBytes || totalSize + kPairBytes * count + 8 != size) {
        return false;
    }
    int64_t sum = 0;
    for (int64_t k = count - 1; k >= 0; --k) {
        int64_t pair[2] = {0, 0};
        if (!ReadAt(file.handle, totalSize + kPairBytes * k, pair, sizeof(pair))) {
            ranges->clear();
            return false;
        }
        const int64_t first = pair[0];
        const int64_t last = pair[1];
        if (first < 0 || first > last || last >= totalSize) {
            ranges->clear();
            return false;
        }
        // Overlapping pairs would count bytes twice and make the held count wrong.
        auto next = ranges->lower_bound(first);
        if ((next != ranges->end() && next->first <= last) ||
            (next != ranges->begin() && std::prev(next)->second >= first)) {
            ranges->clear();
            return false;
        }
        (*ranges)[first] = last;
        sum += last - first + 1;
        if (sum > totalSize) {
            ranges->clear();
            return false;
        }
    }
    // Pieces that touch are one range: a rewrite that keeps the trailer's
    // length cuts its ranges into adjacent pieces.
    for (auto range = ranges->begin(); range != ranges->end();) {
        const auto next = std::next(range);
        if (next != ranges->end() && next->first == range->second + 1) {
            range->second = next->second;
            ranges->erase(next);
        } else {
            ++range;
        }
    }
    return true;
}

std::vector<std::pair<int64_t, int64_t>> CMultiDownloader::CollectMissingRanges()
{
    const int64_t total = m_totalSize.load();
    std::vector<std::pair<int64_t, int64_t>> owned;
    std::vector<std::pair<int64_t, int64_t>> saved;
    auto add = [total](std::vector<std::pair<int64_t, int64_t>>* list, int64_t first, int64_t last) {
        if (last > total - 1) {
            last = total - 1;
        }
        if (first >= 0 && first <= last) {
            list->emplace_back(first, last);
        }
    };
    {
        std::lock_guard<std::mutex> lock(m_connectionMutex);
        for (const auto& connection : m_connections) {
            // Whatever the state: a failed, stalled or never started
            // connection leaves its unsaved bytes missing just the same.
            const int64_t last = connection->GetLast() >= 0 ? connection->GetLast() : total - 1;
            add(&owned, connection->GetFirst(), last);
            add(&saved, connection->GetFirst(), connection->GetFirst() + connection->GetSaved() - 1);
        }
        for (const auto& segment : m_pending) {
            add(&owned, segment.first, segment.second);
        }
    }
    auto merge = [](std::vector<std::pair<int64_t, int64_t>> ranges) {
        std::sort(ranges.begin(), ranges.end());
        std::vector<std::pair<int64_t, int64_t>> merged;
        for (const auto& range : ranges) {
            if (!merged.empty() && range.first <= merged.back().second + 1) {
                merged.back().second = std::max(merged.back().second, range.second);
            } else {
                merged.push_back(range);
            }
        }
        return merged;
    };
    // A failed range restarted from its first unsaved byte stays in the list
    // beside its replacement: bytes that any connection saved are held, so
    // they are taken out of every range that still names them.
    const std::vector<std::pair<int64_t, int64_t>> held = merge(saved);
    std::vector<std::pair<int64_t, int64_t>> missing;
    size_t h = 0;
    for (const auto& range : merge(owned)) {
        int64_t first = range.first;
        while (h < held.size() && held[h].second < first) {
            ++h;
        }
        for (size_t k = h; k < held.size() && held[k].first <= range.second && first <= range.second; ++k) {
            if (held[k].first > first) {
                missing.emplace_back(first, held[k].first - 1);
            }
            first = std::max(first, held[k].second + 1);
        }
        if (first <= range.second) {
            missing.emplace_back(first, range.second);
        }
    }
    return missing;
}

bool CMultiDownloader::WriteResumeTrailer()
{
    // A periodic writer still at work would put its count behind this trailer.
    WaitForTrailerWriter();
    const std::vector<std::pair<int64_t, int64_t>> ranges = CollectMissingRanges();
    if (ranges.empty()) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_fileMutex);
    // After an attempt the file is closed: open it for the trailer alone.
    bool openedHere = false;
    if (m_tempFile == INVALID_HANDLE_VALUE) {
        m_tempFile = CreateFileNoLink(m_tempPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        if (m_tempFile == INVALID_HANDLE_VALUE) {
            return false;
        }
        openedHere = true;
    }
    const bool written = WriteResumeTrailerLocked(ranges);
    if (openedHere) {
        CloseHandle(m_tempFile);
        m_tempFile = INVALID_HANDLE_VALUE;
    }
    return written;
}

// The old trailer stays in place, whole and true, until the new one is in the
// file whole: a kill at any moment of a rewrite leaves a trailer, and never
// one that names fewer bytes than are missing.
//   1. flush: every byte the new trailer leaves out reaches the disk. This is
//      the long step (all that the connections wrote since the last flush);
//      the old trailer is untouched meanwhile and stays true, as bytes only
//      ever arrive below it;
//   2. write the new pairs and their count over the old trailer in a single
//      write, at least as long as the old one (see ReplaceTrailerLocked), so
//      that no cut follows it: the file's end is the old trailer's end or
//      the new one's, and each is whole;
//   3. flush, so that the disk holds the new trailer.
// A kill does not cut one write short: the process ends before the system
// call or after it. A first flush that fails leaves the old trailer in place.
// A power cut in step 1 keeps the old trailer on the disk too; one that falls
// while the disk takes the new trailer's own few bytes in step 3 can leave
// parts of both where they straddle its sectors: the reader refuses what does
// not fit (overlapping ranges, a count that does not match the length), and
// the MD5 check catches any other.
bool CMultiDownloader::WriteResumeTrailerLocked(const std::vector<std::pair<int64_t, int64_t>>& ranges)
{
    if (m_tempFile == INVALID_HANDLE_VALUE || !FlushTempFile(m_tempFile)) {
        LogTrailerFailure();
        return false;
    }
    return ReplaceTrailerLocked(ranges) && FlushTempFile(m_tempFile);
}

bool CMultiDownloader::FlushTempFile(HANDLE file)
{
    return FlushFileBuffers(file) != FALSE;
}

void CMultiDownloader::LogTrailerFailure()
{
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, write cache info failed! write count.");
    }
}

bool CMultiDownloader::WriteTrailerBlock(HANDLE file, const void* data, DWORD length)
{
    DWORD written = 0;
    return WriteFile(file, data, length, &written, nullptr) && written == length;
}

// Step 2. One call writes the whole trailer (WriteAtLocked would hand it to
// the system in pieces at block edges, and a kill between two pieces would
// leave half a trailer). The file keeps its length while a download runs: a
// new list with fewer ranges than the trailer in the file (a gap closed, a
// connection ended) is cut into as many pieces as that one has. A shorter
// trailer would need the file cut behind it, and a kill between the write and
// the cut would leave the old count at the file's end, behind pairs that no
// longer fit it: no trailer, and the next run would start from nothing. The
// trailer goes when the download is done (CutResumeTrailer).
bool CMultiDownloader::ReplaceTrailerLocked(const std::vector<std::pair<int64_t, int64_t>>& ranges)
{
    if (m_tempFile == INVALID_HANDLE_VALUE || ranges.empty()) {
        return false;
    }
    const int64_t total = m_totalSize.load();
    int64_t size = 0;
    if (!GetSize(m_tempFile, &size)) {
        LogTrailerFailure();
        return false;
    }
    // The pairs of the trailer in the file, when its length fits one; a file
    // cannot hold more non-empty ranges than it has bytes.
    const int64_t behind = size - total;
    int64_t kept = 0;
    if (behind >= kPairBytes + 8 && (behind - 8) % kPairBytes == 0) {
        kept = (behind - 8) / kPairBytes;
        if (kept > total || kept > kMostKeptPairs) {
            kept = 0;
        }
    }
    const std::vector<std::pair<int64_t, int64_t>> pieces =
        kept > static_cast<int64_t>(ranges.size()) ? PadToCount(ranges, kept, total) : ranges;
    std::vector<int64_t> block;
    block.reserve(pieces.size() * 2 + 1);
    for (const auto& piece : pieces) {
        block.push_back(piece.first);
        block.push_back(piece.second);
    }
    block.push_back(static_cast<int64_t>(pieces.size()));
    const DWORD length = static_cast<DWORD>(block.size() * sizeof(int64_t));
    if (!SeekTo(m_tempFile, total) || !WriteTrailerBlock(m_tempFile, block.data(), length)) {
        LogTrailerFailure();
        return false;
    }
    // Only a file whose end held no trailer (a length that fits none) is cut:
    // there was nothing to keep.
    if (size > total + static_cast<int64_t>(length) && !SetEndOfFile(m_tempFile)) {
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, write file data failed! set end, err=[%d].",
                               static_cast<int>(GetLastError()));
        }
        return false;
    }
    return true;
}

// The periodic trailer, on its own thread. The flushes write out every dirty
// byte of the file and can take long: they run without the file mutex, so
// that the connections' writes go on meanwhile. Bytes they write after the
// ranges were taken lie in ranges the new trailer names missing, so the first
// flush need not wait for them; no other trailer write can come in between,
// as every other one waits for this thread first (CloseTempFile,
// WriteResumeTrailer).
void CMultiDownloader::WritePeriodicTrailer(const std::vector<std::pair<int64_t, int64_t>>& ranges)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    {
        std::lock_guard<std::mutex> lock(m_fileMutex);
        file = m_tempFile;
    }
    if (file == INVALID_HANDLE_VALUE || !FlushTempFile(file)) {
        LogTrailerFailure();
        return;
    }
    bool replaced = false;
    {
        std::lock_guard<std::mutex> lock(m_fileMutex);
        replaced = ReplaceTrailerLocked(ranges);
    }
    if (replaced) {
        FlushTempFile(file);
    }
}

bool CMultiDownloader::TryResume(const std::wstring& path, int64_t totalSize)
{
    std::map<int64_t, int64_t> ranges;
    if (!ReadResumeTrailer(path, totalSize, &ranges) || ranges.empty()) {
        return false;
    }
    // The file is open before any connection can deliver bytes into it.
    if (!OpenTempFile(path)) {
        return false;
    }
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] multi, resume download.");
    }
    int64_t remaining = 0;
    for (const auto& range : ranges) {
        remaining += range.second - range.first + 1;
    }
    m_resumedBytes.store(totalSize - remaining);
    m_lastTrailerWrite = totalSize - remaining;
    for (const auto& range : SpreadOverConnections(ranges, m_connectionCount)) {
        const size_t before = m_connections.size();
        if (!StartRange(range.first, range.second, m_bufferSize, path, std::string()) &&
            m_connections.size() == before) {
            // Refused before a connection existed: the range stays on record.
            std::lock_guard<std::mutex> lock(m_connectionMutex);
            m_pending.emplace_back(range.first, range.second);
        }
    }
    if (g_simpleLog) {
        g_simpleLog->Write(LOG_INFO, "[INFO] multi, total=[%lld], cached=[%lld], undownloaded=[%lld].",
                           static_cast<long long>(totalSize), static_cast<long long>(totalSize - remaining),
                           static_cast<long long>(remaining));
    }
    return true;
}

bool CMultiDownloader::PrepareTempFile(bool* resumed)
{
    if (resumed != nullptr) {
        *resumed = false;
    }
    m_resumedBytes.store(0);
    m_lastTrailerWrite = 0;
    {
        std::lock_guard<std::mutex> lock(m_connectionMutex);
        m_pending.clear();
    }
    CloseTempFile();
    const int64_t total = m_totalSize.load();
    if (TryResume(m_tempPath, total)) {
        if (resumed != nullptr) {
            *resumed = true;
        }
        return true;
    }
    if (!CreateTempFile(m_tempPath, total)) {
        return false;
    }
    if (!OpenTempFile(m_tempPath)) {
        m_status.store(DOWNLOAD_FILE_OPERATION_FAILED);
        return false;
    }
    return true;
}

bool CMultiDownloader::CutResumeTrailer(const std::wstring& path)
{
    const int64_t total = m_totalSize.load();
    for (int attempt = 1; attempt <= kCutTries; ++attempt) {
        DWORD error = 0;
        HANDLE file = CreateFileNoLink(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        if (file == INVALID_HANDLE_VALUE) {
            error = GetLastError();
        } else {
            if (!SeekTo(file, total) || !SetEndOfFile(file)) {
                error = GetLastError();
            }
            CloseHandle(file);
        }
        if (error == 0) {
            return true;
        }
        if (g_simpleLog) {
            g_simpleLog->Write(LOG_ERROR, "[ERROR] multi, remove cache info failed! err=[%d].",
                               static_cast<int>(error));
        }
        if (error != ERROR_USER_MAPPED_FILE && error != ERROR_SHARING_VIOLATION) {
            return false;
        }
        LogLockingProcesses(path);
        if (!EngineSleep(static_cast<uint32_t>(attempt) * 1000, &m_cancel)) {
            return false; // cancelled: the trailer stays
        }
    }
    return false;
}

void CMultiDownloader::ReportProgress()
{
    const int64_t downloaded = GetDownloadedBytes();
    if (downloaded != m_lastReported) {
        m_lastReported = downloaded;
        const int64_t start = m_attemptStart.load();
        int64_t elapsed = start > 0 ? static_cast<int64_t>(time(nullptr)) - start : 1;
        if (elapsed < 1) {
            elapsed = 1;
        }
        ProgressInfo* info = new ProgressInfo;
        info->reserved = -1;
        info->total = m_totalSize.load();
        info->downloaded = downloaded;
        info->speed = static_cast<int>((downloaded - m_resumedBytes.load()) / elapsed);
        Notify(TASK_EVT_PROGRESS, info, 0, 0);
    }

    if (downloaded < m_lastTrailerWrite) {
        m_lastTrailerWrite = 0;
    }
    if (downloaded - m_lastTrailerWrite < kTrailerInterval || m_trailerWriterBusy.load()) {
        return; // a writer still busy: the next pass tries again
    }
    m_lastTrailerWrite = downloaded;
    // The ranges are taken here, on the download thread, which alone changes
    // the pending segments; only the file work runs beside it.
    std::vector<std::pair<int64_t, int64_t>> ranges = CollectMissingRanges();
    if (ranges.empty()) {
        return;
    }
    if (m_trailerWriter.joinable()) {
        m_trailerWriter.join();
    }
    m_trailerWriterBusy.store(true);
    try {
        m_trailerWriter = std::thread([this, ranges]() {
            WritePeriodicTrailer(ranges);
            m_trailerWriterBusy.store(false);
        });
    } catch (...) {
        m_trailerWriterBusy.store(false);
    }
}

void CMultiDownloader::WaitForTrailerWriter()
{
    if (m_trailerWriter.joinable()) {
        m_trailerWriter.join();
    }
}

} // namespace ns_FYR
