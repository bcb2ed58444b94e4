#pragma once
// The system's app-tracking authorisation: asking the user (a system prompt that exists on iOS
// only) and the answer. Everywhere else the answer is "not necessary" without any prompt.

#include <cstdint>
#include <functional>
#include <memory>

namespace engine::sdk {

enum class TrackingAuthorizationStatus : std::int32_t {
    NotNecessary = -1,
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
};

class TrackingStatusProvider {
public:
    using Answer = std::function<void(TrackingAuthorizationStatus status)>;
    virtual ~TrackingStatusProvider() = default;
    virtual TrackingAuthorizationStatus Status() const = 0;
    // Shows the system prompt when the status is still undetermined; calls `answer` exactly once.
    virtual void RequestAuthorization(Answer answer) = 0;
};

// Desktop and Android: no prompt exists, tracking needs no authorisation.
class NoPromptTrackingStatusProvider : public TrackingStatusProvider {
public:
    TrackingAuthorizationStatus Status() const override { return TrackingAuthorizationStatus::NotNecessary; }
    void RequestAuthorization(Answer answer) override;
};

class TrackingStatus {
public:
    static TrackingStatusProvider& Provider();
    // Installs a provider (a fake in tests, an iOS backend); null restores the default.
    static void UseProvider(std::shared_ptr<TrackingStatusProvider> provider);
    static TrackingAuthorizationStatus Status() { return Provider().Status(); }
};

}  // namespace engine::sdk
