#pragma once
// The redeem client: asks the web API whether the user of an interrupted or
// failed installation is offered free member benefits, keeps the offer for the
// windows, and claims it for an e-mail address. Its requests go to the primary
// API base only, with a token request of its own (no fallback host).
//
// The query runs on the prepare thread, the apply on the redeem box's worker
// thread and the tip getters on the UI thread, so the offer fields are guarded.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CRedeemClient {
public:
    CRedeemClient();

    // Stores the four values and asks for the offer; true when the reply's
    // `code` is 0 and `data` is not JSON null (an absent `data` counts as not
    // null and changes nothing). Absent members keep the previous values.
    bool QueryRedeem(int productId, const std::string& productVersion, const std::string& clientSign,
                     const std::string& programVersion);
    // Claims the last known offer (id 0 when none was received) for the UTF-8
    // e-mail; the reply's `code` (0 success, -1 when the reply had none).
    int ApplyRedeem(const std::string& email);

    std::string GetTipsTitle() const;
    std::string GetTipsContent() const;
    int64_t GetOfferId() const;
    int GetOfferType() const;
    std::string GetProductVersion() const;

    // The client-credentials token from the primary API base; "" on failure.
    std::string GetToken();
    // Appends "X-Client-Sn", "X-Client-Type", "X-App-Key", "X-Prod-Id",
    // "X-Lang" and "X-Prod-Ver" (storing "4.0.5.0" when the version is empty).
    bool AddCommonHeaders(std::vector<std::string>& headers);

private:
    std::wstring RequestUrlBase() const;

    mutable std::mutex m_lock;  // every member below
    std::string m_programVersion;
    std::string m_clientSign;
    std::string m_appKey;
    int m_productId = 0;
    std::string m_productVersion;
    std::string m_language = "en-us";
    int m_offerType = 0;
    int64_t m_offerId = 0;
    std::string m_tipsTitle;
    std::string m_tipsContent;
};
