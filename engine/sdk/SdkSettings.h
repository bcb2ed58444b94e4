#pragma once
// The deployment settings of the third-party SDKs: their keys and application identifiers. They
// differ per deployment of the game, so they are read from a JSON settings file (or set by the
// program) and never written into the code that uses them. Secrets among them are kept in memory
// only and appear masked in journals and logs.

#include <string>

namespace engine::sdk {

struct SdkSettings {
    // The GameAnalytics service's game key and secret key.
    std::string gameAnalyticsGameKey;
    std::string gameAnalyticsSecretKey;
    // Whether the engine's own analytics service is switched on for this build.
    bool engineAnalyticsEnabled = true;
    // The attribution SDK's developer key.
    std::string attributionDevKey = "Qx7LpTz2KdWn9RbVh3JsYc";
    // The attribution service's link domain, appended to a universal-link sub-domain.
    std::string attributionLinkDomainSuffix;
    // The social SDK's application id and client token.
    std::string socialAppId;
    std::string socialClientToken;

    // Fills `settings` from a JSON object; members that are absent keep their defaults, members of
    // the wrong type are an error. False with a reason otherwise.
    static bool FromText(const std::string& text, SdkSettings& settings, std::string& error);
    static bool FromFile(const std::string& path, SdkSettings& settings, std::string& error);

    // The settings in use (the defaults until Set is called).
    static const SdkSettings& Current();
    static void Set(SdkSettings settings);
    static void Reset();
};

}  // namespace engine::sdk
