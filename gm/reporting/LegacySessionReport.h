#pragma once
// The legacy session protocol: the active seconds, the ads watched per format and their estimated
// revenues since the last report go to "updateSession" in one request whose answer is neither
// awaited nor judged, and start again from zero.

#include "gm/reporting/AdFormat.h"

namespace TavloGM {

class LegacySessionReport {
public:
    using AdFormat = TavloUtils::Models::AdFormat;

    // Counts one watched banner, rewarded video or interstitial; false for any other format.
    bool CountAd(AdFormat format);
    // Adds to the estimated revenue of a rewarded video, interstitial or banner; other formats
    // add nothing.
    void AddEstimatedRevenue(double revenue, AdFormat format);
    // Posts `duration` seconds with the counts and the estimates (truncated to whole numbers),
    // then clears them.
    void Send(int duration);

    int RewardedCount() const { return _rewardedCountInCurrentSession; }
    int InterstitialCount() const { return _interstitialCountInCurrentSession; }
    int BannerCount() const { return _bannerCountInCurrentSession; }
    double EstimatedBannerRevenue() const { return _estimatedBannerRevenue; }
    double EstimatedInterstitialRevenue() const { return _estimatedInterstitialRevenue; }
    double EstimatedRewardedRevenue() const { return _estimatedRewardedRevenue; }

private:
    int _rewardedCountInCurrentSession = 0;
    int _interstitialCountInCurrentSession = 0;
    int _bannerCountInCurrentSession = 0;
    double _estimatedBannerRevenue = 0.0;
    double _estimatedInterstitialRevenue = 0.0;
    double _estimatedRewardedRevenue = 0.0;
};

}  // namespace TavloGM
