#include "uiframework/core/base/string_ptr_map.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/log_capture.h"
#include "uiframework/core/base/framework_log.h"
#include "uiframework/core/base/text_conversion.h"

using SkinUI::CStdStringPtrMap;
using SkinUI::HashStringKey;

namespace {

void* P(uintptr_t n) {
    return reinterpret_cast<void*>(n);
}

std::vector<std::wstring> WalkOrder(const CStdStringPtrMap& map) {
    std::vector<std::wstring> keys;
    for (int i = 0; map.GetAt(i); ++i) keys.push_back(map.GetAt(i));
    return keys;
}

// One map shared by two threads. Its few buckets make long chains, so nearly
// every lookup relinks a node while the other thread walks or changes the
// same chain. Allocated on the heap so that a hung run can leave it behind.
struct SharedMapWork {
    static const int kThreads = 2;
    static const int kCommonKeys = 256;
    static const int kOwnKeys = 600;
    static const int kRounds = 120000;

    CStdStringPtrMap map{16};
    std::vector<std::wstring> common;         // present before the threads start
    std::vector<std::wstring> own[kThreads];  // inserted by one thread each
    std::atomic<int> wrongValues{0};
    std::atomic<int> failedChanges{0};
};

struct HammerArgs {
    SharedMapWork* work;
    int thread;
};

DWORD WINAPI HammerSharedMap(void* param) {
    HammerArgs* args = static_cast<HammerArgs*>(param);
    SharedMapWork& work = *args->work;
    const int t = args->thread;
    const std::wstring scratch = L"scratch_" + std::to_wstring(t);
    unsigned next = 12345u + 1000u * static_cast<unsigned>(t);
    for (int round = 0; round < SharedMapWork::kRounds; ++round) {
        next = next * 1103515245u + 12345u;
        int i = static_cast<int>((next >> 8) % SharedMapWork::kCommonKeys);
        if (work.map.Find(work.common[i].c_str()) != P(i + 1)) ++work.wrongValues;
        if (round % 200 == 0) {
            int k = round / 200;
            if (k < SharedMapWork::kOwnKeys && !work.map.Insert(work.own[t][k].c_str(), P(100000 * (t + 1) + k)))
                ++work.failedChanges;
        }
        if (round % 50 == 0) {
            // Set, remove and walk as well as look up.
            if (work.map.Set(scratch.c_str(), P(7)) != nullptr) ++work.failedChanges;
            if (work.map.Set(scratch.c_str(), P(8)) != P(7)) ++work.failedChanges;
            if (!work.map.Remove(scratch.c_str())) ++work.failedChanges;
            work.map.GetAt(static_cast<int>(next % 512));
            work.map.GetSize();
        }
    }
    return 0;
}

// A framework log of the test's own while the test runs, whose lines Read
// returns.
class LoggedMapTest : public ::testing::Test {
protected:
    std::string Read() const { return m_log.Text(); }

    skinuitest::FrameworkLogCapture m_log;
};

}  // namespace

TEST(StringPtrMapTest, HashesFromTheLastCharacterToTheFirst) {
    struct Case {
        const wchar_t* key;
        unsigned hash;
    } cases[] = {
        {L"", 0u}, {L"a", 97u}, {L"ab", 3331u}, {L"abc", 111142u},
        {L"btn_close", 2051942201u}, {L"CStdStringPtrMap", 738797497u},  // wraps at 32 bits
    };
    for (const Case& c : cases) EXPECT_EQ(c.hash, HashStringKey(c.key)) << c.key;
    EXPECT_EQ(0u, HashStringKey(nullptr));
}

TEST(StringPtrMapTest, CollidingKeysAreFoundNewestFirstAndAFoundKeyMovesToTheFront) {
    // key_aa, key_bf and key_em share bucket 19 of 83.
    ASSERT_EQ(HashStringKey(L"key_aa") % 83, HashStringKey(L"key_bf") % 83);
    ASSERT_EQ(HashStringKey(L"key_aa") % 83, HashStringKey(L"key_em") % 83);
    CStdStringPtrMap map(83);
    EXPECT_TRUE(map.Insert(L"key_aa", P(1)));
    EXPECT_TRUE(map.Insert(L"key_bf", P(2)));
    EXPECT_TRUE(map.Insert(L"key_em", P(3)));
    EXPECT_EQ((std::vector<std::wstring>{L"key_em", L"key_bf", L"key_aa"}), WalkOrder(map));

    EXPECT_EQ(P(1), map.Find(L"key_aa", false));
    EXPECT_EQ((std::vector<std::wstring>{L"key_em", L"key_bf", L"key_aa"}), WalkOrder(map));
    EXPECT_EQ(P(2), map.Find(L"key_bf"));
    EXPECT_EQ((std::vector<std::wstring>{L"key_bf", L"key_em", L"key_aa"}), WalkOrder(map));
    EXPECT_EQ(P(1), map.Find(L"key_aa"));
    EXPECT_EQ((std::vector<std::wstring>{L"key_aa", L"key_bf", L"key_em"}), WalkOrder(map));

    // Removing from the middle, the head and the tail keeps the chain whole.
    EXPECT_TRUE(map.Remove(L"key_bf"));
    EXPECT_EQ((std::vector<std::wstring>{L"key_aa", L"key_em"}), WalkOrder(map));
    EXPECT_TRUE(map.Remove(L"key_aa"));
    EXPECT_EQ(P(3), map.Find(L"key_em"));
    EXPECT_TRUE(map.Remove(L"key_em"));
    EXPECT_EQ(0, map.GetSize());
    EXPECT_EQ(nullptr, map.GetAt(0));
}

TEST(StringPtrMapTest, WalksBucketsFromTheLastToTheFirst) {
    // One-character keys hash to their code: "R" is bucket 82, "A" 65, "0" 48, "S" 0.
    CStdStringPtrMap map(83);
    for (const wchar_t* key : {L"S", L"0", L"R", L"A"}) map.Insert(key, P(1));
    EXPECT_EQ((std::vector<std::wstring>{L"R", L"A", L"0", L"S"}), WalkOrder(map));
    EXPECT_EQ(nullptr, map.GetAt(4));
    EXPECT_EQ(nullptr, map.GetAt(-1));
}

TEST(StringPtrMapTest, InsertSetRemoveAndResize) {
    CStdStringPtrMap map(3);
    EXPECT_EQ(16, map.GetBucketCount());
    EXPECT_EQ(nullptr, map.Find(L"a"));
    EXPECT_TRUE(map.Insert(L"a", P(1)));
    EXPECT_FALSE(map.Insert(L"a", P(2)));
    EXPECT_EQ(P(1), map.Find(L"a"));
    EXPECT_EQ(nullptr, map.Find(L"A"));  // exact case
    EXPECT_EQ(P(1), map.Set(L"a", P(5)));
    EXPECT_EQ(P(5), map.Find(L"a"));
    EXPECT_EQ(nullptr, map.Set(L"b", P(6)));
    EXPECT_EQ(2, map.GetSize());
    EXPECT_FALSE(map.Remove(L"zz"));
    EXPECT_TRUE(map.Insert(L"", P(7)));
    EXPECT_EQ(P(7), map.Find(L""));
    EXPECT_FALSE(map.Insert(nullptr, P(8)));
    EXPECT_EQ(nullptr, map.Find(nullptr));

    map.RemoveAll();
    EXPECT_EQ(0, map.GetSize());
    EXPECT_EQ(16, map.GetBucketCount());
    EXPECT_EQ(nullptr, map.Find(L"a"));

    map.Resize(0);
    EXPECT_EQ(0, map.GetBucketCount());
    EXPECT_EQ(P(9), map.Set(L"a", P(9)));
    EXPECT_FALSE(map.Insert(L"a", P(9)));
    EXPECT_EQ(0, map.GetSize());
    EXPECT_FALSE(map.Remove(L"a"));
    map.Resize(-4);
    EXPECT_EQ(0, map.GetBucketCount());
    map.Resize(5);
    EXPECT_EQ(5, map.GetBucketCount());
    EXPECT_TRUE(map.Insert(L"a", P(1)));
}

TEST(StringPtrMapTest, EveryLookupIsLoggedWithNarrowTextsOnly) {
    {
        skinuitest::FrameworkLogCapture log;
        CStdStringPtrMap map(83);
        map.Find(L"none");  // empty map: only the first line
        // FindIfAny looks nothing up in an empty map, and so writes nothing.
        EXPECT_EQ(nullptr, map.FindIfAny(L"none"));
        map.Insert(L"key_aa", P(1));
        map.Insert(L"key_bf", P(2));
        map.Find(L"key_aa");
        map.Set(L"key_c", P(3));  // a new key: one lookup before it is linked
        // In a map with items it is the lookup Find is, lines included.
        EXPECT_EQ(P(3), map.FindIfAny(L"key_c"));
        EXPECT_EQ(nullptr, map.FindIfAny(L"key_d"));
        std::string text = log.Text();
        unsigned id = GetCurrentThreadId();
        std::string tid = std::to_string(id);
        // Find on the empty map, Insert(key_aa) on the empty map, Insert(key_bf)
        // visiting key_aa, Find(key_aa) visiting key_bf then key_aa, Set(key_c)
        // on a bucket of its own, FindIfAny(key_c) finding it at once,
        // FindIfAny(key_d) on an empty bucket.
        std::vector<std::string> expected = {
            "[INFO] " + tid + " - CStdStringPtrMap::Find_: 83, 0",
            "[INFO] " + tid + " - CStdStringPtrMap::Find_: 83, 0",
            "[INFO] " + tid + " - CStdStringPtrMap::Find_: 83, 1",
            "[INFO] " + tid + " - CStdStringPtrMap::Find: key_aa, key_bf",
            "[INFO] " + tid + " - CStdStringPtrMap::Find_: 83, 2",
            "[INFO] " + tid + " - CStdStringPtrMap::Find: key_bf, key_aa",
            "[INFO] " + tid + " - CStdStringPtrMap::Find: key_aa, key_aa",
            "[INFO] " + tid + " - CStdStringPtrMap::Find_: 83, 2",
            "[INFO] " + tid + " - CStdStringPtrMap::Find_: 83, 3",
            "[INFO] " + tid + " - CStdStringPtrMap::Find: key_c, key_c",
            "[INFO] " + tid + " - CStdStringPtrMap::Find_: 83, 3",
        };
        std::vector<std::string> messages;
        size_t start = 0;
        while (start < text.size()) {
            // Text-mode lines end in CR LF.
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            size_t blank = line.find("] ");
            messages.push_back(blank == std::string::npos ? line : line.substr(blank + 2));
            start = end + 2;
        }
        EXPECT_EQ(expected, messages);
    }
}

TEST_F(LoggedMapTest, AWalkFollowsTheWalkOrderWithoutLookingUp) {
    CStdStringPtrMap map(83);
    // Three keys in one chain and two in buckets of their own.
    for (const wchar_t* key : {L"key_aa", L"S", L"key_bf", L"R", L"key_em"}) map.Insert(key, P(wcslen(key)));
    const std::vector<std::wstring> order = WalkOrder(map);
    const std::string linesOfTheInserts = Read();

    std::vector<std::wstring> visited;
    EXPECT_EQ(nullptr, map.Walk([&](const wchar_t* key, void* value) {
        EXPECT_EQ(P(wcslen(key)), value) << key;
        visited.push_back(key);
        return false;
    }));
    EXPECT_EQ(order, visited);
    // It stops at the first node accepted, in the middle of a chain too.
    visited.clear();
    EXPECT_EQ(P(6), map.Walk([&](const wchar_t* key, void*) {
        visited.push_back(key);
        return visited.size() == 3;
    }));
    EXPECT_EQ(std::vector<std::wstring>(order.begin(), order.begin() + 3), visited);

    EXPECT_EQ(order, WalkOrder(map));
    EXPECT_EQ(linesOfTheInserts, Read());
    CStdStringPtrMap none(0);
    none.Resize(0);
    EXPECT_EQ(nullptr, none.Walk([](const wchar_t*, void*) { return true; }));
}

TEST(StringPtrMapTest, TwoThreadsLookingUpAndInsertingKeepTheMapWhole) {
    SharedMapWork* work = new SharedMapWork;
    for (int i = 0; i < SharedMapWork::kCommonKeys; ++i) {
        work->common.push_back(L"common_" + std::to_wstring(i));
        ASSERT_TRUE(work->map.Insert(work->common.back().c_str(), P(i + 1)));
    }
    for (int t = 0; t < SharedMapWork::kThreads; ++t) {
        for (int k = 0; k < SharedMapWork::kOwnKeys; ++k) work->own[t].push_back(L"own_" + std::to_wstring(t) + L"_" + std::to_wstring(k));
    }

    HammerArgs args[SharedMapWork::kThreads];
    HANDLE threads[SharedMapWork::kThreads];
    for (int t = 0; t < SharedMapWork::kThreads; ++t) {
        args[t] = HammerArgs{work, t};
        threads[t] = CreateThread(nullptr, 0, &HammerSharedMap, &args[t], 0, nullptr);
        ASSERT_NE(nullptr, threads[t]);
    }
    // A generous bound that only turns a hang (a chain linked into a circle)
    // into a failure; the work takes well under a second.
    if (WaitForMultipleObjects(SharedMapWork::kThreads, threads, TRUE, 60000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the threads sharing the map did not finish";
        return;  // the hung threads keep the map, their arguments and handles
    }
    for (HANDLE thread : threads) CloseHandle(thread);

    EXPECT_EQ(0, work->wrongValues.load());
    EXPECT_EQ(0, work->failedChanges.load());
    std::vector<std::wstring> expected = work->common;
    for (const std::vector<std::wstring>& keys : work->own) expected.insert(expected.end(), keys.begin(), keys.end());
    std::sort(expected.begin(), expected.end());
    std::vector<std::wstring> walked = WalkOrder(work->map);
    std::sort(walked.begin(), walked.end());
    EXPECT_EQ(expected, walked);  // every node once, none lost or left over
    EXPECT_EQ(static_cast<int>(expected.size()), work->map.GetSize());
    for (int i = 0; i < SharedMapWork::kCommonKeys; ++i) EXPECT_EQ(P(i + 1), work->map.Find(work->common[i].c_str())) << i;
    for (int t = 0; t < SharedMapWork::kThreads; ++t) {
        for (int k = 0; k < SharedMapWork::kOwnKeys; ++k)
            EXPECT_EQ(P(100000 * (t + 1) + k), work->map.Find(work->own[t][k].c_str(), false)) << t << " " << k;
    }
    delete work;
}
