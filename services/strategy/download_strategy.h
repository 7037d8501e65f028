#pragma once
// What the web API says about downloading a product: its related product ids,
// the bandwidth probe ("preheat") to run, and how to slice the package for the
// measured throughput; plus the probe itself. The queries go to the fallback
// API base with a bearer token and read their replies by plain text search.
// Each answer is cached per product id for the rest of the process, so a
// second question about the same product does not reach the network; a failed
// or timed-out query stores nothing. Safe to call from several threads.
#include <cstdint>
#include <string>
#include <vector>

struct PreheatConfig {
    int preheat_file_size_mb = 0;
    int max_probe_time_s = 0;
    std::string version;
    bool hit_strategy = false;
    bool valid = false;  // max_probe_time_s >= 1
};

struct SliceStrategy {
    int slice_count = 0;
    int concurrency = 0;
    int slice_upper_limit = 0;
    int target_slice_size = 0;
    std::string version;
    bool hit_strategy = false;
    std::string network_tier_label;
    std::string package_tier_min_mb;
    std::string package_tier_max_mb;
    bool valid = false;  // a reply with data was read
};

// Related product ids (values > 0, in reply order); empty on any failure.
// An empty list is not cached. 10-second time-out.
std::vector<int> GetRelationProductIds(int productId, const std::string& clientSign);
// The probe to run for a package of packageSizeMb; the default record on
// failure. Cached also when not valid. 5-second time-out.
PreheatConfig GetPreheatConfig(int productId, int packageSizeMb, const std::string& clientSign);
// Downloads the first probeSizeMb MB of url for at most maxProbeTimeS seconds,
// counting the bytes without keeping them, and returns the throughput in
// megabytes (10^6 bytes) per second; 0 when nothing could be measured. A
// time-out is a finished probe: what arrived in time is measured. Only counts
// bytes, so the server's certificate is not checked.
double ProbeCdnBandwidth(const std::wstring& url, int probeSizeMb, int maxProbeTimeS, double* elapsedSeconds = nullptr,
                         int64_t* receivedBytes = nullptr);
// The slicing for the measured throughput; the default record on failure.
// 5-second time-out.
SliceStrategy GetSliceStrategy(int productId, const std::string& clientSign, double throughputMbps,
                               int packageSizeMb);

// Readers of a raw reply: each finds the first "\"key\"", the first ':' after
// it, and skips blanks.
// The run of digits that follows (a minus sign is not read); 0 when missing.
int GetRawJsonInt(const std::string& text, const std::string& key);
// The characters between the next pair of double quotes (no escapes decoded);
// "" when no string follows.
std::string GetRawJsonString(const std::string& text, const std::string& key);
// True when "true" follows.
bool GetRawJsonBool(const std::string& text, const std::string& key);
// The product ids of the text between "[" and "]" of a relation reply: items
// separated by commas or blanks, each a run of digits (optionally quoted)
// greater than 0; any other item (a sign, a fraction, a word) is skipped.
std::vector<int> ParseRelationIdList(const std::string& listText);
