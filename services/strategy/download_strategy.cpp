/*
 * Asks the web API how a product should be downloaded and measures the transfer speed of a given
 * address. The three queries take the same path: look in their cache by product id, build a URL on
 * the fallback API base, fetch it with a new token, search the reply for the success text, cut the
 * fields out of the raw text and store the result. A time-out or an error reply is not stored, so
 * the next call asks again. ProbeCdnBandwidth uses neither the caches nor the token.
 */
#include "services/strategy/download_strategy.h"

#include <windows.h>

#include <cwchar>
#include <string>

#include "foundation/http/curl_handle.h"
#include "foundation/http/curl_request.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/text_convert.h"
#include "services/strategy/strategy_cache.h"
#include "services/webapi/web_api.h"

// The key is the product id alone. Package size and throughput are not part of it, so while an
// entry is found, a call with other values gets the answer stored for the earlier ones.
StrategyCache<std::vector<int>> RelationProductIdsCache;
StrategyCache<PreheatConfig> PreheatConfigCache;
StrategyCache<SliceStrategy> SliceStrategyCache;

namespace {

const int kRelationTimeoutSeconds = 10;
const int kStrategyTimeoutSeconds = 5;
// Searched for as plain text, not parsed: a reply that writes the member with a space after the
// colon counts as an error.
const char kSuccessText[] = "\"code\":0";

// The fallback API base + the formatted path, as the queries log and send it.
std::wstring StrategyUrl(const wchar_t* format, ...) {
    // Room for 511 characters and the terminator. The formats used here are short literals filled
    // with ints and one %.2f value, which stay below that and need no URL escaping.
    wchar_t path[512] = {};
    va_list args;
    va_start(args, format);
    vswprintf(path, sizeof(path) / sizeof(path[0]), format, args);
    va_end(args);
    return Utf8ToWide(GetFallbackApiBase()) + path;
}

// The GET every query makes: a fresh token for the product, only the bearer
// header, certificate checked.
std::string StrategyGet(int productId, const std::string& clientSign, const std::wstring& url, int timeoutSeconds,
                        int& resultCode) {
    std::string token = GetClientToken(std::to_string(productId), clientSign, kStrategyApiVersion);
    std::vector<std::string> headers = {"Authorization: Bearer " + token};
    // 0 is CURLE_OK, so the callers' time-out test cannot see a code left from an earlier request.
    resultCode = 0;
    return CurlRequest(CURL_REQUEST_GET, url, headers, true, false, std::string(), resultCode, timeoutSeconds);
}

// Write callback for libcurl: adds up the size of each block and drops the data, so a large probe
// takes no extra memory. It has to return the full block size, since libcurl treats a different
// number as a write error and ends the transfer.
size_t CountBytes(char*, size_t size, size_t count, void* counter) {
    *static_cast<int64_t*>(counter) += static_cast<int64_t>(size * count);
    return size * count;
}

}  // namespace

// An empty list can mean a failed request, a reply without a list or a product without relations;
// the caller cannot tell them apart.
std::vector<int> GetRelationProductIds(int productId, const std::string& clientSign) {
    std::vector<int> ids;
    if (RelationProductIdsCache.Find(productId, ids)) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_INFO, "[INFO] GetRelationProductIds, use cache, product_id=[%d], relation_count=[%d]",
                               productId, static_cast<int>(ids.size()));
        return ids;
    }
    std::wstring url = StrategyUrl(L"/v5/product/get-relation-pid/%d", productId);
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] GetRelationProductIds, url=[%ls]", url.c_str());
    int resultCode = 0;
    std::string reply = StrategyGet(productId, clientSign, url, kRelationTimeoutSeconds, resultCode);
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] GetRelationProductIds, response=[%s]", reply.c_str());
    if (reply.find(kSuccessText) == std::string::npos) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN, "[WARN] GetRelationProductIds, api error, product_id=[%d], response=[%s]",
                               productId, reply.c_str());
        return ids;
    }
    // The list is cut out by position. In {"code":0,"data":[12,34]} the mark is found at 10 and is
    // 8 characters long, so begin is 18, end is 23 and ParseRelationIdList gets "12,34". A space
    // inside the mark or a `data` that is not an array leaves ids empty.
    const std::string listStart = "\"data\":[";
    size_t begin = reply.find(listStart);
    if (begin != std::string::npos) {
        begin += listStart.size();
        size_t end = reply.find(']', begin);
        if (end != std::string::npos) ids = ParseRelationIdList(reply.substr(begin, end - begin));
    }
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] GetRelationProductIds, success, product_id=[%d], relation_count=[%d]",
                           productId, static_cast<int>(ids.size()));
    // An empty list is not stored, so such a product is asked about again on each call.
    if (!ids.empty()) {
        RelationProductIdsCache.Store(productId, ids);
        if (g_simpleLog)
            g_simpleLog->Write(LOG_INFO, "[INFO] GetRelationProductIds, cache saved, product_id=[%d]", productId);
    }
    return ids;
}

// Failures return a default-made PreheatConfig, so callers should test `valid` before they use the
// numbers.
PreheatConfig GetPreheatConfig(int productId, int packageSizeMb, const std::string& clientSign) {
    PreheatConfig config;
    if (PreheatConfigCache.Find(productId, config)) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_INFO,
                               "[INFO] GetPreheatConfig, use cache, product_id=[%d], preheat_file_size_mb=[%d], "
                               "max_probe_time_s=[%d], hit_strategy=[%d]",
                               productId, config.preheat_file_size_mb, config.max_probe_time_s,
                               config.hit_strategy ? 1 : 0);
        return config;
    }
    std::wstring url = StrategyUrl(L"/v3/downloader/strategy/preheat?pid=%d&package_size=%d", productId, packageSizeMb);
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] GetPreheatConfig, url=[%ls]", url.c_str());
    int resultCode = 0;
    std::string reply = StrategyGet(productId, clientSign, url, kStrategyTimeoutSeconds, resultCode);
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] GetPreheatConfig, response=[%s]", reply.c_str());
    // Tested before the reply text, so a reply cut off by the time limit is not parsed. The "5s"
    // in the log text repeats kStrategyTimeoutSeconds and has to change with it.
    if (resultCode == CURLE_OPERATION_TIMEDOUT) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN,
                               "[WARN] GetPreheatConfig, timeout (5s), skip. product_id=[%d], package_size_mb=[%d]",
                               productId, packageSizeMb);
        return PreheatConfig();
    }
    if (reply.find(kSuccessText) == std::string::npos) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN,
                               "[WARN] GetPreheatConfig, api error, product_id=[%d], package_size_mb=[%d], "
                               "curl_code=[%d], response=[%s]",
                               productId, packageSizeMb, resultCode, reply.c_str());
        return PreheatConfig();
    }
    // The search for the fields starts at the `data` member, so a member of the same name earlier
    // in the reply, such as a `version`, is not picked up.
    size_t data = reply.find("\"data\"");
    if (data != std::string::npos) {
        std::string text = reply.substr(data);
        config.preheat_file_size_mb = GetRawJsonInt(text, "preheat_file_size_mb");
        config.max_probe_time_s = GetRawJsonInt(text, "max_probe_time_s");
        config.version = GetRawJsonString(text, "version");
        config.hit_strategy = GetRawJsonBool(text, "hit_strategy");
        // A probe needs at least one second: ProbeCdnBandwidth refuses a limit of 0 or less. A
        // limit of 3 makes the config valid, 0 does not.
        config.valid = config.max_probe_time_s >= 1;
    }
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO,
                           "[INFO] GetPreheatConfig, success, product_id=[%d], preheat_file_size_mb=[%d], "
                           "max_probe_time_s=[%d], version=[%s], hit_strategy=[%d]",
                           productId, config.preheat_file_size_mb, config.max_probe_time_s, config.version.c_str(),
                           config.hit_strategy ? 1 : 0);
    // Stored even when `valid` is false, unlike the empty relation list, so a product without a
    // usable preheat config is not asked about again while the entry is found.
    PreheatConfigCache.Store(productId, config);
    return config;
}

// Returns millions of bytes per second, or 0 when nothing could be measured. Blocks the calling
// thread for the length of the transfer.
double ProbeCdnBandwidth(const std::wstring& url, int probeSizeMb, int maxProbeTimeS, double* elapsedSeconds,
                         int64_t* receivedBytes) {
    // Cleared first, so each early return leaves zeros; the real figures are written only after a
    // usable measurement.
    if (elapsedSeconds) *elapsedSeconds = 0;
    if (receivedBytes) *receivedBytes = 0;
    if (url.empty() || probeSizeMb <= 0 || maxProbeTimeS <= 0) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN,
                               "[WARN] ProbeCdnBandwidth, invalid params, probe_size_mb=[%d], max_probe_time_s=[%d]",
                               probeSizeMb, maxProbeTimeS);
        return 0;
    }
    CurlEasy curl(curl_easy_init());
    if (!curl) {
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] ProbeCdnBandwidth, curl init failed!");
        return 0;
    }
    char range[64];
    // Both ends of a byte range are inclusive, hence the -1: 4 MB gives bytes=0-4194303. The
    // product is computed in 64 bits because 2048 MB would already overflow an int.
    snprintf(range, sizeof(range), "Range: bytes=0-%lld", static_cast<long long>(probeSizeMb) * 1048576LL - 1);
    CurlList headers = BuildCurlList({range, "connection: close"});
    std::string utf8Url = WideToUtf8(url);
    // libcurl keeps only pointers to this counter and to the header list, so both have to stay
    // alive until curl_easy_perform returns.
    int64_t bytes = 0;
    curl_easy_setopt(curl.get(), CURLOPT_URL, utf8Url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, CountBytes);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &bytes);
    // The probe acts on nothing it receives: it only measures the transfer.
    ApplyCommonCurlOptions(curl.get(), maxProbeTimeS, TlsCheck::Skip, utf8Url);

    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] ProbeCdnBandwidth, start, url=[%s], probe_size_mb=[%d], max_time_s=[%d]",
                           utf8Url.c_str(), probeSizeMb, maxProbeTimeS);
    // The clock also covers name lookup, connecting and the TLS handshake, so a short probe shows
    // a lower figure than the line can reach.
    ULONGLONG started = GetTickCount64();
    CURLcode result = curl_easy_perform(curl.get());
    double elapsed = static_cast<double>(GetTickCount64() - started) / 1000.0;
    // Running into the time limit is a normal end on a slow line: the bytes received until then
    // still give a rate. Other errors give no figure.
    if (result != CURLE_OK && result != CURLE_OPERATION_TIMEDOUT) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN, "[WARN] ProbeCdnBandwidth, curl failed, code=[%d], elapsed_s=[%.3f]",
                               static_cast<int>(result), elapsed);
        return 0;
    }
    // Also guards the division below: the tick count moves in steps of several milliseconds, so a
    // very quick transfer can show an elapsed time of 0.
    if (elapsed < 0.001 || bytes <= 0) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN, "[WARN] ProbeCdnBandwidth, no data, bytes=[%lld], elapsed_s=[%.3f]",
                               static_cast<long long>(bytes), elapsed);
        return 0;
    }
    // 25,000,000 bytes in 2 seconds give 12.5. The divisor is a decimal million, while the probe
    // size is counted in units of 1048576 bytes.
    double throughput = static_cast<double>(bytes) / elapsed / 1000000.0;
    if (elapsedSeconds) *elapsedSeconds = elapsed;
    if (receivedBytes) *receivedBytes = bytes;
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO,
                           "[INFO] ProbeCdnBandwidth, done, bytes=[%lld], elapsed_s=[%.3f], throughput_mbps=[%.2f], "
                           "curl_code=[%d]",
                           static_cast<long long>(bytes), elapsed, throughput, static_cast<int>(result));
    return throughput;
}

// Works as GetPreheatConfig does, with the measured throughput as a further query value.
// Throughput and package size matter only when the cache has no entry for the product.
SliceStrategy GetSliceStrategy(int productId, const std::string& clientSign, double throughputMbps,
                               int packageSizeMb) {
    SliceStrategy strategy;
    if (SliceStrategyCache.Find(productId, strategy)) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_INFO,
                               "[INFO] GetSliceStrategy, use cache, product_id=[%d], slice_count=[%d], "
                               "concurrency=[%d], hit_strategy=[%d]",
                               productId, strategy.slice_count, strategy.concurrency, strategy.hit_strategy ? 1 : 0);
        return strategy;
    }
    // Throughput goes out with two decimals, so 12.345678 is sent as 12.35.
    std::wstring url = StrategyUrl(L"/v3/downloader/strategy?pid=%d&throughput_mbps=%.2f&package_size=%d", productId,
                                   throughputMbps, packageSizeMb);
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] GetSliceStrategy, url=[%ls]", url.c_str());
    int resultCode = 0;
    std::string reply = StrategyGet(productId, clientSign, url, kStrategyTimeoutSeconds, resultCode);
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] GetSliceStrategy, response=[%s]", reply.c_str());
    if (resultCode == CURLE_OPERATION_TIMEDOUT) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN,
                               "[WARN] GetSliceStrategy, timeout (5s), skip. product_id=[%d], throughput_mbps=[%.2f], "
                               "package_size_mb=[%d]",
                               productId, throughputMbps, packageSizeMb);
        return SliceStrategy();
    }
    if (reply.find(kSuccessText) == std::string::npos) {
        if (g_simpleLog)
            g_simpleLog->Write(LOG_WARN,
                               "[WARN] GetSliceStrategy, api error, product_id=[%d], throughput_mbps=[%.2f], "
                               "package_size_mb=[%d], curl_code=[%d], response=[%s]",
                               productId, throughputMbps, packageSizeMb, resultCode, reply.c_str());
        return SliceStrategy();
    }
    // As with the preheat config, only the text from `data` on is searched for the fields.
    size_t data = reply.find("\"data\"");
    if (data != std::string::npos) {
        std::string text = reply.substr(data);
        strategy.slice_count = GetRawJsonInt(text, "slice_count");
        strategy.concurrency = GetRawJsonInt(text, "concurrency");
        strategy.slice_upper_limit = GetRawJsonInt(text, "slice_upper_limit");
        strategy.target_slice_size = GetRawJsonInt(text, "target_slice_size");
        strategy.version = GetRawJsonString(text, "version");
        strategy.hit_strategy = GetRawJsonBool(text, "hit_strategy");
        strategy.network_tier_label = GetRawJsonString(text, "network_tier_label");
        strategy.package_tier_min_mb = GetRawJsonString(text, "package_tier_min_mb");
        strategy.package_tier_max_mb = GetRawJsonString(text, "package_tier_max_mb");
        // Set as soon as the reply has a `data` member. The numbers are not checked here, so a
        // caller has to check slice_count and concurrency itself before dividing by them or
        // starting that many transfers.
        strategy.valid = true;
    }
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO,
                           "[INFO] GetSliceStrategy, success, product_id=[%d], slice_count=[%d], concurrency=[%d], "
                           "slice_upper_limit=[%d], target_slice_size=[%d], version=[%s], hit_strategy=[%d], "
                           "network_tier=[%s], package_tier_min_mb=[%s], package_tier_max_mb=[%s]",
                           productId, strategy.slice_count, strategy.concurrency, strategy.slice_upper_limit,
                           strategy.target_slice_size, strategy.version.c_str(), strategy.hit_strategy ? 1 : 0,
                           strategy.network_tier_label.c_str(), strategy.package_tier_min_mb.c_str(),
                           strategy.package_tier_max_mb.c_str());
    // A success reply without `data` is stored too, with the fields as SliceStrategy sets them by
    // default.
    SliceStrategyCache.Store(productId, strategy);
    return strategy;
}
