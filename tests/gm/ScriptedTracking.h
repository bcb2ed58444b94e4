#pragma once
// Test stand-ins for the phone-only platform answers: an advertising-id provider that answers when
// the test says so, and a tracking prompt whose status and answer the test scripts.

#include <functional>
#include <string>
#include <utility>

#include "engine/sdk/AdvertisingId.h"
#include "engine/sdk/TrackingStatus.h"

namespace gmtest {

class LateAdvertisingId : public engine::sdk::AdvertisingIdProvider {
public:
    void RequestAdvertisingId(Answer answer) override {
        ++requests;
        _pending = std::move(answer);
    }
    bool Waiting() const { return static_cast<bool>(_pending); }
    void Deliver(const std::string& id) {
        Answer answer = std::move(_pending);
        _pending = nullptr;
        if (answer)
            answer(id, true, "");
    }
    int requests = 0;

private:
    Answer _pending;
};

class ScriptedPrompt : public engine::sdk::TrackingStatusProvider {
public:
    using Tracking = engine::sdk::TrackingAuthorizationStatus;
    explicit ScriptedPrompt(Tracking initial = Tracking::NotDetermined) : status(initial) {}
    Tracking Status() const override { return status; }
    void RequestAuthorization(Answer answer) override {
        ++prompts;
        _pending = std::move(answer);
    }
    bool Showing() const { return static_cast<bool>(_pending); }
    // The user taps an answer.
    void Choose(Tracking answer) {
        status = answer;
        Answer pending = std::move(_pending);
        _pending = nullptr;
        if (pending)
            pending(answer);
    }
    Tracking status;
    int prompts = 0;

private:
    Answer _pending;
};

}  // namespace gmtest
