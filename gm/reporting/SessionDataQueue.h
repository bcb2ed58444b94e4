#pragma once
// The impression-based session protocol. Every slice of active time is queued on the device
// ("gmSentImpressionData") under a unique key and stays there until an "updateSessionData"
// request that carried it is answered with 200; the accepted keys then wait on the device
// ("gmUpdatedSessionDataKeys") until "updateSessionDataSuccess" confirms them. One report and
// one confirmation are on their way at a time; a failed confirmation is retried after
// RetryIntervalSeconds of real time. A request the service turns down for its size or form drops
// nothing: the slices (or keys) go again in smaller requests (BatchLimit).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine/Routine.h"
#include "gm/core/BatchLimit.h"
#include "gm/reporting/SentSessionData.h"
#include "runtime/log/TavLog.h"

namespace TavloGM {

class SessionDataQueue {
public:
    static constexpr std::string_view StoredQueueKey = "gmSentImpressionData";
    static constexpr std::string_view AcceptedKeysKey = "gmUpdatedSessionDataKeys";
    static constexpr std::string_view RetryConfirmationKey = "RetrySessionSuccess";
    // The second of the last slice key handed out on this device, so that a run started within the
    // second an earlier one queued a slice gives its first slice a key of its own.
    static constexpr std::string_view LastKeySecondsKey = "gmLastSessionKeySeconds";
    static constexpr int RetryIntervalSeconds = 10;

    // Called when a report is over: true when the service took every slice it could send, false
    // when a request failed (the slices stay queued).
    using Sent = std::function<void(bool accepted)>;

    // Logs through `log`, the session reporting's.
    explicit SessionDataQueue(TavloLog::TavLog& log);
    ~SessionDataQueue();
    SessionDataQueue(const SessionDataQueue&) = delete;
    SessionDataQueue& operator=(const SessionDataQueue&) = delete;

    // The stored queue (a SentSessionDataContainer's JSON text, "{}" when empty) and the stored
    // accepted keys (joined with ",").
    std::string Text() const;
    void SetText(const std::string& value);
    std::string AcceptedKeys() const;
    void SetAcceptedKeys(const std::string& value);

    // Queues a slice of `duration` active seconds with `impressions`, the JSON text of the
    // slice's impression container.
    void Add(int duration, const std::string& impressions);
    // Whether any queued slice may be sent (none is, when the queue is empty or only holds slices
    // held back for this run).
    bool HasSendable() const;
    // Sends the queued slices, in as many requests as the service's limit asks for, and calls
    // `sent` with the outcome; a report already on its way is the caller's to refuse.
    void Send(Sent sent);
    bool IsSending() const { return _sending; }
    // Confirms the accepted keys to the service.
    void NotifyServerWithKeys();

private:
    // The stored queue as read, parsed once for as long as the stored text stays the same (an
    // empty queue when the text cannot be read).
    const Models::UpdateSession::SentSessionDataContainer& Queue() const;
    // The parsed queue, to be changed and then stored with StoreEdited (empty when the stored
    // text cannot be read).
    Models::UpdateSession::SentSessionDataContainer& Editable();
    // Stores the queue that Editable handed out; an empty one as `emptyText`.
    void StoreEdited(const char* emptyText = nullptr);
    std::string NewKey();
    engine::Routine SendRoutine(Sent sent);
    void NotifyAgainSoon();
    engine::Routine NotifyServerRoutine(std::string keys);

    TavloLog::TavLog& _log;
    bool _sending = false;
    bool _isNotifyInProgress = false;
    std::int64_t _lastKeySeconds = 0;
    BatchLimit _slices;
    // The last queue read or written and the stored text it came from.
    mutable Models::UpdateSession::SentSessionDataContainer _parsed;
    mutable std::string _parsedText;
    mutable bool _parsedValid = false;
    // The text being written, swapped with _parsedText once stored: both keep their room.
    std::string _writing;
    BatchLimit _confirmations;
    // Scheduled work checks it, so nothing runs on a queue that is gone.
    std::shared_ptr<SessionDataQueue*> _self;
};

}  // namespace TavloGM
