#include "gm/reporting/SessionDataQueue.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <iterator>
#include <utility>

#include <fmt/format.h>

#include "engine/routine/YieldWait.h"
#include "engine/storage/DeviceSettings.h"
#include "gm/core/Guarded.h"
#include "gm/core/TavGm.h"
#include "gm/core/TavGmHelper.h"
#include "gm/core/TavGmNetwork.h"
#include "runtime/coroutine/CoroutineController.h"

namespace TavloGM {
namespace {

using engine::DeviceSettings;
using Models::UpdateSession::SentSessionDataContainer;
using TavloCoroutine::CoroutineController;

constexpr const char* kEmpty = "{}";

std::string JoinKeys(const std::vector<std::string>& keys) {
    std::string text;
    for (const std::string& key : keys) {
        if (!text.empty())
            text += ",";
        text += key;
    }
    return text;
}

std::vector<std::string> SplitKeys(const std::string& text) {
    std::vector<std::string> keys;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            keys.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return keys;
}

}  // namespace

SessionDataQueue::SessionDataQueue(TavloLog::TavLog& log)
    : _log(log), _self(std::make_shared<SessionDataQueue*>(this)) {
    // Room for the usual queue (a slice or two waiting) made once, not while a report is built.
    constexpr std::size_t kSlicesRoom = 4;
    constexpr std::size_t kTextRoom = 512;
    _parsed.impressionDataList.reserve(kSlicesRoom);
    _parsedText.reserve(kTextRoom);
    _writing.reserve(kTextRoom);
}

SessionDataQueue::~SessionDataQueue() {
    *_self = nullptr;
}

std::string SessionDataQueue::Text() const {
    return DeviceSettings::GetString(StoredQueueKey, kEmpty);
}
void SessionDataQueue::SetText(const std::string& value) {
    DeviceSettings::SetString(StoredQueueKey, value);
}
std::string SessionDataQueue::AcceptedKeys() const {
    return DeviceSettings::GetString(AcceptedKeysKey, "");
}
void SessionDataQueue::SetAcceptedKeys(const std::string& value) {
    DeviceSettings::SetString(AcceptedKeysKey, value);
}

const SentSessionDataContainer& SessionDataQueue::Queue() const {
    std::string text = Text();
    if (_parsedValid && text == _parsedText)
        return _parsed;
    if (auto queue = SentSessionDataContainer::FromJsonText(text)) {
        // Taken over into the kept list and text, which keep their room.
        auto& slices = queue->impressionDataList;
        _parsed.impressionDataList.assign(std::make_move_iterator(slices.begin()),
                                          std::make_move_iterator(slices.end()));
        _parsedText.assign(text);
        _parsedValid = true;
        return _parsed;
    }
    _log.Error("Stored session queue cannot be read; it is started again: " + text);
    static const SentSessionDataContainer empty;
    return empty;
}

SentSessionDataContainer& SessionDataQueue::Editable() {
    if (&Queue() != &_parsed) {
        // Unreadable: the queue is started again.
        _parsed.impressionDataList.clear();
        _parsedValid = false;
    }
    return _parsed;
}

void SessionDataQueue::StoreEdited(const char* emptyText) {
    if (emptyText && _parsed.impressionDataList.empty()) {
        _writing = emptyText;
    } else {
        _parsed.WriteJsonText(_writing);
    }
    SetText(_writing);
    std::swap(_writing, _parsedText);
    _parsedValid = true;
}

bool SessionDataQueue::HasSendable() const {
    const auto& slices = Queue().impressionDataList;
    return std::any_of(slices.begin(), slices.end(),
                       [this](const auto& slice) { return !_slices.IsHeld(slice.k); });
}

namespace {

std::vector<std::string> KeysOf(const SentSessionDataContainer& queue) {
    std::vector<std::string> keys;
    for (const auto& slice : queue.impressionDataList)
        keys.push_back(slice.k);
    return keys;
}

}  // namespace

// player id + "_" + the service clock's Unix seconds. Two slices queued within one second would
// share a key and the service would take the second for a repeat of the first, so a key's second
// is moved on past the last one handed out on this device, in this run or an earlier one (a game
// closed and opened again within a second, or a clock set back).
std::string SessionDataQueue::NewKey() {
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(TavGm::ServerTimeNow() - TavloUtils::UnixEpoch)
            .count();
    std::int64_t seconds = static_cast<std::int64_t>(now);
    const std::string stored = DeviceSettings::GetString(LastKeySecondsKey, "");
    std::int64_t last = 0;
    const auto [end, failure] = std::from_chars(stored.data(), stored.data() + stored.size(), last);
    const std::int64_t lastHandedOut = failure == std::errc{} && end == stored.data() + stored.size()
                                           ? std::max(last, _lastKeySeconds)
                                           : _lastKeySeconds;
    if (seconds <= lastHandedOut)
        seconds = lastHandedOut + 1;
    _lastKeySeconds = seconds;
    DeviceSettings::SetString(LastKeySecondsKey, std::to_string(seconds));
    return fmt::format("{}_{}", TavGm::PlayerId(), seconds);
}

void SessionDataQueue::Add(int duration, const std::string& impressions) {
    std::string key = NewKey();
    SentSessionDataContainer& queue = Editable();
    Models::UpdateSession::SentSessionData& slice = queue.impressionDataList.emplace_back();
    slice.k = std::move(key);
    slice.d = duration;
    slice.i = impressions;
    if (_log.Shows(TavloLog::DebugLevels::Debug))
        _log.Debug(fmt::format("NewSessionData: Duration: {}, ImpressionData: {} ", duration, impressions));
    StoreEdited();
}

void SessionDataQueue::Send(Sent sent) {
    _sending = true;
    CoroutineController::StartCoroutine(SendRoutine(std::move(sent)), std::string("gmSendSessionData"), true);
}

engine::Routine SessionDataQueue::SendRoutine(Sent sent) {
    // Clears the sending mark however the routine ends, unless the queue is gone.
    struct ClearMark {
        std::weak_ptr<SessionDataQueue*> self;
        ~ClearMark() {
            if (auto alive = self.lock(); alive && *alive)
                (*alive)->_sending = false;
        }
    } clearMark{_self};
    const std::weak_ptr<SessionDataQueue*> weak = _self;

    while (true) {
        // Read only before the request goes out: the stored queue may change while it is answered.
        const SentSessionDataContainer& queue = Queue();
        const std::vector<std::string> keys = _slices.Pick(KeysOf(queue));
        if (keys.empty())
            break;
        SentSessionDataContainer batch;
        for (const auto& slice : queue.impressionDataList) {
            if (std::find(keys.begin(), keys.end(), slice.k) != keys.end())
                batch.impressionDataList.push_back(slice);
        }
        const std::string text = batch.ToJsonText();
        if (_log.Shows(TavloLog::DebugLevels::Debug))
            _log.Debug(fmt::format("Sending Session Data:\n{}", text));
        engine::net::FormFields form = TavGm::CreateRequest();
        form.emplace_back("playerId", std::to_string(TavGm::PlayerId()));
        form.emplace_back("sessionData", text);
        engine::net::RequestOptions options;
        options.timeoutSeconds = 10;
        auto pending =
            TavGmNetwork::Current().Post(TavGm::EndpointUrl("updateSessionData"), std::move(form), options);
        NOMFARE_YIELD_WAIT(TavGmNetwork::Answered(pending));
        if (!Alive(weak))
            co_return;

        const engine::net::HttpResponse& response = pending->response;
        if (response.status == 200) {
            auto& list = Editable().impressionDataList;
            for (const std::string& key : keys) {
                for (auto it = list.rbegin(); it != list.rend(); ++it) {
                    if (it->k == key) {
                        list.erase(std::next(it).base());
                        break;
                    }
                }
            }
            StoreEdited(kEmpty);
            const std::string accepted = AcceptedKeys();
            const std::string added = JoinKeys(keys);
            SetAcceptedKeys(accepted.empty() ? added : accepted + "," + added);
            NotifyServerWithKeys();
            continue;
        }
        _log.Error(fmt::format("ReportSessionForNewMarketing FAILED!\nresponseCode: {}\nerror: {}\ntext: {}",
                               response.status, response.error, response.body));
        if (!TavGmHelper::RejectsSizeOrForm(response.status, response.body)) {
            if (sent)
                sent(false);
            co_return;
        }
        // Too large or unreadable: the slices stay queued and go again in smaller requests.
        if (const std::string held = _slices.Rejected(keys); !held.empty())
            _log.Error("Session data " + held + " is refused on its own; it is kept for a later run");
    }
    if (sent)
        sent(true);
}

void SessionDataQueue::NotifyServerWithKeys() {
    if (AcceptedKeys().empty()) {
        _log.Error("No keys to notify server!", "NotifyServer");
        return;
    }
    // One confirmation at a time: a second one sent meanwhile would confirm the same keys again.
    // Keys accepted meanwhile go with the next one, sent when this one is answered.
    if (_isNotifyInProgress)
        return;
    const std::string keys = JoinKeys(_confirmations.Pick(SplitKeys(AcceptedKeys())));
    if (keys.empty())
        return;  // only keys held back for this run
    _isNotifyInProgress = true;
    CoroutineController::StartCoroutine(NotifyServerRoutine(keys), std::string("gmNotifySessionDataSuccess"),
                                        true);
}

engine::Routine SessionDataQueue::NotifyServerRoutine(std::string keys) {
    const std::weak_ptr<SessionDataQueue*> weak = _self;
    if (!TavGm::IsInitialized()) {
        _log.Error("Tavlo GM is NOT initialized yet!");
        _isNotifyInProgress = false;
        co_return;
    }
    engine::net::FormFields form = TavGm::CreateRequest();
    form.emplace_back("keys", keys);
    _log.Debug("Sending UpdateSessionDataSuccess with: " + keys);
    engine::net::RequestOptions options;
    options.timeoutSeconds = 10;
    auto pending = TavGmNetwork::Current().Post(TavGm::EndpointUrl("updateSessionDataSuccess"),
                                                std::move(form), options);
    NOMFARE_YIELD_WAIT(TavGmNetwork::Answered(pending));
    if (!Alive(weak))
        co_return;
    _isNotifyInProgress = false;

    const engine::net::HttpResponse& response = pending->response;
    if (response.status == 200) {
        _log.Debug("UpdateSessionDataSuccess successful");
        // Keys accepted while this confirmation was on its way stay for the next one.
        const std::vector<std::string> confirmed = SplitKeys(keys);
        std::vector<std::string> remaining;
        for (const std::string& key : SplitKeys(AcceptedKeys())) {
            if (std::find(confirmed.begin(), confirmed.end(), key) == confirmed.end())
                remaining.push_back(key);
        }
        SetAcceptedKeys(JoinKeys(remaining));
        // Keys accepted meanwhile, or left for a further request by the service's size limit.
        if (_confirmations.AnySendable(remaining))
            NotifyAgainSoon();
        co_return;
    }
    _log.Error(fmt::format("NotifyServer FAILED!\nresponseCode: {}\nerror: {}\ntext: {}", response.status,
                           response.error, response.body));
    if (TavGmHelper::RejectsSizeOrForm(response.status, response.body)) {
        // Too many keys for one request, or one the service cannot read: they stay stored and go
        // again in smaller requests.
        if (const std::string held = _confirmations.Rejected(SplitKeys(keys)); !held.empty())
            _log.Error("Session key " + held + " is refused on its own; it is kept for a later run");
        if (_confirmations.AnySendable(SplitKeys(AcceptedKeys())))
            NotifyAgainSoon();
        co_return;
    }
    if (!CoroutineController::IsCoroutineRunning(RetryConfirmationKey)) {
        CoroutineController::DoAfterGivenTime(
            static_cast<float>(RetryIntervalSeconds),
            Guarded(_self, [](SessionDataQueue& self) { self.NotifyServerWithKeys(); }),
            std::string(RetryConfirmationKey), false, true);
    }
}

void SessionDataQueue::NotifyAgainSoon() {
    CoroutineController::DoAfterFixedUpdate(
        Guarded(_self, [](SessionDataQueue& self) { self.NotifyServerWithKeys(); }));
}

}  // namespace TavloGM
