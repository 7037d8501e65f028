/*
 * Builds a request address from the product configuration, fetches an XML reply and copies its
 * runtime values into serverConfig through a table of member pointers. Usable items of the reply's
 * bind list then replace entries of the same ProductID in productConfig.dependents, together with
 * their force flag and hash list. Whether or not the reply was usable, the outcome goes to
 * analytics and the track strings, and a track id is requested last. That id comes from a second
 * server, or is made locally when no id can be read from the reply.
 */
#include "installer/server_runtime_config.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <random>

#include "foundation/http/curl_request.h"
#include "foundation/http/url_util.h"
#include "foundation/log/simple_log.h"
#include "foundation/system/client_sign.h"
#include "foundation/system/text_convert.h"
#include "foundation/xml/xml_document.h"
#include "installer/config_xml.h"
#include "installer/ixo_mgr.h"
#include "installer/product_config.h"
#include "services/analytics/analytics_mgr.h"
#include "services/track/track_records.h"
#include "services/webapi/prodweb_host.h"

namespace {

// Applies to each of the two requests separately. LoadServerXml makes them one after the other, so
// two timeouts add up to about 20 seconds.
const int kRequestTimeoutSeconds = 10;
const wchar_t kMakerName[] = L"Talvenor";

// Every key of <runtime>, with the member it fills.
struct RuntimeKey {
    const wchar_t* name;
    // Names a field of the type, not of one object; LoadServerXml applies it to serverConfig with
    // .* when it reads the key.
    std::wstring ServerRuntimeConfig::*member;
};

// A new server value needs both a field in ServerRuntimeConfig and a row here; the loop in
// LoadServerXml reads just the keys listed.
const RuntimeKey kRuntimeKeys[] = {
    {L"name", &ServerRuntimeConfig::name},
    {L"version", &ServerRuntimeConfig::version},
    {L"process_name", &ServerRuntimeConfig::process_name},
    {L"install_url", &ServerRuntimeConfig::install_url},
    {L"download_url", &ServerRuntimeConfig::download_url},
    {L"download_url_with_framework", &ServerRuntimeConfig::download_url_with_framework},
    {L"download_url_net", &ServerRuntimeConfig::download_url_net},
    {L"download_url_net_with_framework", &ServerRuntimeConfig::download_url_net_with_framework},
    {L"download_url_x64", &ServerRuntimeConfig::download_url_x64},
    {L"download_url_arm64", &ServerRuntimeConfig::download_url_arm64},
    {L"banner_url", &ServerRuntimeConfig::banner_url},
    {L"oiap_url", &ServerRuntimeConfig::oiap_url},
    {L"md5", &ServerRuntimeConfig::md5},
    {L"history_md5_32", &ServerRuntimeConfig::history_md5_32},
    {L"md5_64", &ServerRuntimeConfig::md5_64},
    {L"history_md5_64", &ServerRuntimeConfig::history_md5_64},
    {L"md5_arm64", &ServerRuntimeConfig::md5_arm64},
    {L"history_md5_arm64", &ServerRuntimeConfig::history_md5_arm64},
    {L"filesize", &ServerRuntimeConfig::filesize},
    {L"netfx_minver", &ServerRuntimeConfig::netfx_minver},
    {L"netfxlite_url", &ServerRuntimeConfig::netfxlite_url},
    {L"languages", &ServerRuntimeConfig::languages},
    {L"Url_Jump", &ServerRuntimeConfig::Url_Jump},
    {L"install_error_url", &ServerRuntimeConfig::install_error_url},
    {L"custom_install_path", &ServerRuntimeConfig::custom_install_path},
    {L"is_allow_install_admin_path", &ServerRuntimeConfig::is_allow_install_admin_path},
    {L"user_agreement_url", &ServerRuntimeConfig::user_agreement_url},
    {L"privacy_agreement_url", &ServerRuntimeConfig::privacy_agreement_url},
    {L"not_support_win32", &ServerRuntimeConfig::not_support_win32},
    {L"download_process_config", &ServerRuntimeConfig::download_process_config},
};

// The non-empty texts joined with ",".
std::wstring JoinNonEmpty(std::initializer_list<const std::wstring*> values) {
    std::wstring joined;
    for (const std::wstring* value : values) {
        if (value->empty()) continue;
        // The comma goes in only once some text is there, so skipped values leave no stray
        // separators: "a", "", "b" gives "a,b", and all empty gives "".
        if (!joined.empty()) joined += L",";
        joined += *value;
    }
    return joined;
}

// Keeps the same order of hashes as GetServerMd5List, so a bound product's list reads like the
// main product's.
std::wstring DependentMd5List(const DependentProduct& item) {
    return JoinNonEmpty({&item.md5, &item.history_md5_32, &item.md5_64, &item.history_md5_64, &item.md5_arm64,
                         &item.history_md5_arm64});
}

// The id of a reply that holds "code":0 followed by a string "data" member;
// "" otherwise.
std::string TrackIdFromReply(const std::string& reply) {
    // Matched as plain text, so no space may stand between the colon and the 0. The spaces and
    // tabs around the colon of "data" are skipped further down.
    const std::string codeText = "\"code\":0";
    size_t code = reply.find(codeText);
    // "code":0 must be the whole number, not the start of "code":01 or 0.5.
    while (code != std::string::npos) {
        size_t after = code + codeText.size();
        if (after >= reply.size() || (!isdigit(static_cast<unsigned char>(reply[after])) && reply[after] != '.')) break;
        code = reply.find(codeText, after);
    }
    if (code == std::string::npos) return std::string();
    // The search starts behind the code, so a "data" member that stands before it is not found and
    // the result is "".
    size_t data = reply.find("\"data\"", code + codeText.size());
    if (data == std::string::npos) return std::string();
    // 6 is the length of "data" with its two quotes, which puts at on the first character behind
    // the name.
    size_t at = data + 6;
    while (at < reply.size() && (reply[at] == ' ' || reply[at] == '\t')) ++at;
    if (at >= reply.size() || reply[at] != ':') return std::string();
    ++at;
    while (at < reply.size() && (reply[at] == ' ' || reply[at] == '\t')) ++at;
    // A number, null or an object as data ends here with "", and RequestTrackId then makes a local
    // id.
    if (at >= reply.size() || reply[at] != '"') return std::string();
    size_t end = reply.find('"', at + 1);
    if (end == std::string::npos) return std::string();
    // For {"code":0,"data":"ab12"} data is 10, at ends on the quote at 17 and end is 22, so the 4
    // characters from 18 are returned: ab12.
    return reply.substr(at + 1, end - at - 1);
}

// The generator is seeded once, on the first call, from the tick count, the process id and the
// time, so that copies started together still differ. The lock is needed because drawing a number
// changes the generator's state.
uint32_t PseudoRandomNumber() {
    static std::mt19937 generator(static_cast<uint32_t>(GetTickCount()) ^ GetCurrentProcessId() ^
                                  static_cast<uint32_t>(time(nullptr)));
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    return generator();
}

}  // namespace

std::wstring GetServerMd5List(const ServerRuntimeConfig& config) {
    return JoinNonEmpty({&config.md5, &config.history_md5_32, &config.md5_64, &config.history_md5_64,
                         &config.md5_arm64, &config.history_md5_arm64});
}

// Removes every entry with this ProductID, not just the first. erase returns the entry after the
// removed one, so the iterator moves on by itself only when nothing was erased.
void IxoMgr::RemoveDependent(const DependentProduct& dependent) {
    std::vector<DependentProduct>& list = productConfig.dependents;
    for (auto it = list.begin(); it != list.end();) {
        if (it->ProductID == dependent.ProductID)
            it = list.erase(it);
        else
            ++it;
    }
}

// True means that the reply held vqrp with a downloader inside, even if runtime and bind are both
// absent. A failed request is not tested for separately: its resultCode goes to analytics, and a
// reply without these elements gives false.
bool IxoMgr::LoadServerXml() {
    const ProductConfig& c = productConfig;
    std::wstring url;
    // Both values are needed for the file beside the package; with just one of them the query to
    // ServerHost is used.
    if (!c.AppID.empty() && !c.Channel.empty()) {
        size_t slash = c.Downurl_Url_Down.find_last_of(L'/');
        // The cut drops the slash, which the next line puts back: a/b/setup.exe with AppID 12 and
        // Channel 7 gives a/b/xml/12_7.xml.
        std::wstring folder = slash == std::wstring::npos ? std::wstring() : c.Downurl_Url_Down.substr(0, slash);
        url = folder + L"/xml/" + c.AppID + L"_" + c.Channel + L".xml";
    } else {
        // The privacy mode sends nothing that identifies the machine.
        std::wstring clientSign = c.PrivacyPost == L"1" ? std::wstring() : GetClientSign(kMakerName);
        // isWow64 decides first, so isArm64 counts only when it is set.
        const wchar_t* platform = !isWow64 ? L"win_x86" : (isArm64 ? L"win_arm64" : L"win_x64");
        url = c.ServerHost + L"rest/v2/downloader/runtime/?client_sign=" + clientSign + L"&product_id=" +
              c.ProductID + L"&ixo=" + GetIxoVersion(false) + L"&scene_code=" + c.SceneCode + L"&platform=" +
              platform;
    }
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] LoadServerXml, url=[%ls].", url.c_str());

    int resultCode = 0;
    std::string reply = CurlRequest(CURL_REQUEST_GET, url, std::vector<std::string>(), true, false, std::string(),
                                    resultCode, kRequestTimeoutSeconds);
    // Drops a UTF-8 byte order mark, which would otherwise stand as a character before the XML.
    // compare copes with replies shorter than 3 bytes.
    if (reply.compare(0, 3, "\xEF\xBB\xBF") == 0) reply.erase(0, 3);

    bool loaded = false;
    CXmlDocument document;
    document.SetDocument(Utf8ToWide(reply).c_str());
    if (document.FindElement(L"vqrp") && EnterXmlChildElement(document, L"downloader")) {
        loaded = true;
        if (EnterXmlChildElement(document, L"runtime")) {
            if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] LoadServerXml downloader.runtime.");
            for (const RuntimeKey& key : kRuntimeKeys) ReadXmlChildText(document, key.name, serverConfig.*key.member);
            LeaveXmlChildElement(document);
            // Empty means "not sent", so an empty address is left alone; a parameter added to it
            // would make it look sent.
            if (!serverConfig.banner_url.empty())
                serverConfig.banner_url = AppendTimestampParam(serverConfig.banner_url);
        }
        if (EnterXmlChildElement(document, L"bind")) {
            while (document.FindChildElement(L"item")) {
                document.IntoElement();
                DependentProduct item = ReadDependentItem(document, true);
                // Must come before the usability test: the continue below would otherwise leave
                // the document inside the item, and the search for the next one would start at the
                // wrong level.
                document.OutOfElement();
                if (g_simpleLog)
                    g_simpleLog->Write(LOG_INFO, "[INFO] LoadServerXml bind.item pid=[%ls].", item.ProductID.c_str());
                // An unusable item changes nothing, so a local entry with the same ProductID
                // stays.
                if (!IsUsableDependent(item)) continue;
                // Removing first lets the server's item replace the local one and go to the end of
                // the list. If the reply repeats a ProductID, the last usable item wins.
                RemoveDependent(item);
                int pid = _wtoi(item.ProductID.c_str());
                // Only the exact text "true" forces the install; "1" or "True" counts as false.
                SetBindTaskForce(pid, item.ForceInstall == L"true");
                SetBindTaskMd5List(pid, DependentMd5List(item));
                // Comes last because the move empties item, which the lines above still read.
                productConfig.dependents.push_back(std::move(item));
            }
            LeaveXmlChildElement(document);
        }
    }

    const ServerRuntimeConfig& s = serverConfig;
    // Sent after a failed load too, with the values as they stand; an empty filesize is reported
    // as 0.
    AnalyticsMgr::GetInstance()->TrackConfig(WideToUtf8(s.name), WideToUtf8(s.process_name),
                                             _wtoi64(s.filesize.c_str()), WideToUtf8(s.download_url),
                                             WideToUtf8(s.md5), WideToUtf8(s.download_url_x64), WideToUtf8(s.md5_64),
                                             WideToUtf8(s.download_url_arm64), WideToUtf8(s.md5_arm64), resultCode);
    SetTrackString("serverxmlmd5", GetServerMd5List(s));
    SetTrackString("xmlprodcutver", s.version);

    SetTrackId(RequestTrackId());
    return loaded;
}

// The result is never empty: the locally made id holds at least its two underscores and two
// numbers, even without a ProductID.
std::wstring IxoMgr::RequestTrackId() {
    const std::wstring& pid = productConfig.ProductID;
    std::wstring url = Utf8ToWide(GetProductWebBase()) + L"/api/v1/prodweb/trk?pid=" + pid + L"&os=Windows";
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] get tid: %ls", url.c_str());
    int resultCode = 0;
    std::string reply = CurlRequest(CURL_REQUEST_GET, url, std::vector<std::string>(), true, false, std::string(),
                                    resultCode, kRequestTimeoutSeconds);
    if (g_simpleLog) g_simpleLog->Write(LOG_INFO, "[INFO] response tid: %s", reply.c_str());
    std::wstring trackId = Utf8ToWide(TrackIdFromReply(reply));
    if (!trackId.empty()) return trackId;

    uint32_t timestamp = static_cast<uint32_t>(time(nullptr));
    uint32_t random = PseudoRandomNumber();
    // For example, pid 12, timestamp 1000 and random 5 give 12_1000_5. The random part separates
    // ids made for one product within the same second.
    trackId = pid + L"_" + std::to_wstring(timestamp) + L"_" + std::to_wstring(random);
    if (g_simpleLog)
        g_simpleLog->Write(LOG_INFO, "[INFO] generate local tid: pid=[%ls], timestamp=[%u], random=[%u], tid=[%ls]",
                           pid.c_str(), timestamp, random, trackId.c_str());
    return trackId;
}
