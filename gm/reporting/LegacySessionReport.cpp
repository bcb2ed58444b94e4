/*
 * Tallies watched ads and estimated revenue by format until Send posts the totals as one form.
 * Counting and revenue are separate: a caller that wants both recorded for an ad calls both
 * CountAd and AddEstimatedRevenue. Send ends by assigning a fresh object over this one, which
 * resets the fields together.
 */
#include "gm/reporting/LegacySessionReport.h"

#include <string>
#include <utility>

#include "gm/core/TavGm.h"
#include "gm/core/TavGmNetwork.h"

namespace TavloGM {

bool LegacySessionReport::CountAd(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            ++_bannerCountInCurrentSession;
            return true;
        case AdFormat::RewardedVideo:
            ++_rewardedCountInCurrentSession;
            return true;
        case AdFormat::Interstitial:
            ++_interstitialCountInCurrentSession;
            return true;
        default:
            return false;
    }
}

// Unlike CountAd, this gives the caller no sign that a None or Native amount was dropped.
void LegacySessionReport::AddEstimatedRevenue(double revenue, AdFormat format) {
    switch (format) {
        case AdFormat::RewardedVideo:
            _estimatedRewardedRevenue += revenue;
            break;
        case AdFormat::Interstitial:
            _estimatedInterstitialRevenue += revenue;
            break;
        case AdFormat::Banner:
            _estimatedBannerRevenue += revenue;
            break;
        default:
            break;
    }
}

void LegacySessionReport::Send(int duration) {
    engine::net::FormFields form = TavGm::CreateRequest();
    form.emplace_back("playerId", std::to_string(TavGm::PlayerId()));
    form.emplace_back("duration", std::to_string(duration));
    form.emplace_back("rewardedWatched", std::to_string(_rewardedCountInCurrentSession));
    form.emplace_back("interstitialWatched", std::to_string(_interstitialCountInCurrentSession));
    form.emplace_back("bannerWatched", std::to_string(_bannerCountInCurrentSession));
    // Fractions are cut only here, after summing: two revenues of 0.6 add up to 1.2 and go out as
    // 1, not 0.
    form.emplace_back("estBannerRevenue", std::to_string(static_cast<long long>(_estimatedBannerRevenue)));
    form.emplace_back("estInterstitialRevenue",
                      std::to_string(static_cast<long long>(_estimatedInterstitialRevenue)));
    form.emplace_back("estRewardedRevenue",
                      std::to_string(static_cast<long long>(_estimatedRewardedRevenue)));
    // The form already holds the totals as text, so the reset that follows cannot alter the
    // request.
    TavGmNetwork::Current().Post(TavGm::EndpointUrl("updateSession"), std::move(form), {});
    *this = LegacySessionReport{};
}

}  // namespace TavloGM
