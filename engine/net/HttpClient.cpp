/*
 * Carries form posts from queueing to callback on top of a transport that does the network work.
 * PostForm starts a transfer and files its callback under the request's id, or queues a ready-made
 * failure when the transport refuses it. Poll gathers the refusals and finished transfers into one
 * batch and runs their callbacks in that order. Cancel and Pending look at the same three places a
 * request can be: in flight, refused, or in the batch being delivered. None of these request
 * queues is locked; only the extra CA path, shared by all clients, has a mutex.
 */
#include "engine/net/HttpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include <fmt/format.h>

#include "engine/base/ReadFile.h"
#include "engine/log/Log.h"
#include "engine/net/HttpTransport.h"

namespace engine::net {
namespace {

struct TrustSettings {
    std::mutex mutex;
    std::filesystem::path extraCaFile;
};

// A function-local static is built on first use, and its initialization is thread-safe, so the
// settings are ready even for a call made during static initialization.
TrustSettings& Trust() {
    static TrustSettings settings;
    return settings;
}

}  // namespace

std::string PlainHttpRefusal(const std::string& host) {
    Log::Errorf(
        "[HttpClient] Refused a plain-http request to '{}': plain http is only allowed for loopback "
        "hosts",
        host);
    return fmt::format(
        "refused: plain http is only allowed for loopback hosts (127.0.0.0/8, localhost, [::1]), not '{}'; "
        "use https",
        host);
}

HttpClient::HttpClient() : _transport(HttpTransport::Create()) {}

// Requests still in flight are cancelled and their callbacks are dropped without being run.
HttpClient::~HttpClient() {
    for (const auto& [id, done] : _inFlight)
        _transport->Cancel(id);
}

void HttpClient::SetExtraCaFile(const std::filesystem::path& path) {
    auto& trust = Trust();
    std::lock_guard lock(trust.mutex);
    trust.extraCaFile = path;
}

// Returns a copy made under the lock, so a later SetExtraCaFile cannot change the path while the
// caller reads it.
std::filesystem::path HttpClient::ExtraCaFile() {
    auto& trust = Trust();
    std::lock_guard lock(trust.mutex);
    return trust.extraCaFile;
}

bool HttpClient::IsLoopbackHost(std::string_view host) {
    // inet_pton reads a C string and would stop at an embedded null, judging only the part before
    // it.
    if (host.find('\0') != std::string_view::npos)
        return false;
    std::string address(host);
    std::string lower = address;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower == "localhost")
        return true;
    if (address.size() >= 2 && address.front() == '[' && address.back() == ']') {
        address = address.substr(1, address.size() - 2);
    }
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

void HttpClient::Refuse(RequestId id, std::string error, Callback done) {
    HttpResponse response;
    response.error = std::move(error);
    _refused.push_back(Completion{id, std::move(done), std::move(response)});
}

RequestId HttpClient::PostForm(std::string url, FormFields fields, RequestOptions options, Callback done) {
    const RequestId id = _nextId++;
    // An empty string from Start means the transfer was accepted; any other text is the reason it
    // was refused.
    std::string refusal = _transport->Start(id, url, EncodeForm(fields), options);
    if (!refusal.empty())
        Refuse(id, std::move(refusal), std::move(done));
    else
        _inFlight.emplace(id, std::move(done));
    return id;
}

bool HttpClient::Cancel(RequestId id) {
    if (const auto found = _inFlight.find(id); found != _inFlight.end()) {
        _transport->Cancel(id);
        _inFlight.erase(found);
        return true;
    }
    const auto refused =
        std::find_if(_refused.begin(), _refused.end(), [id](const auto& c) { return c.id == id; });
    if (refused != _refused.end()) {
        _refused.erase(refused);
        return true;
    }
    // Finished in this Poll() but not yet delivered: the callback is dropped.
    for (std::size_t i = _deliverNext; i < _delivering.size(); ++i) {
        if (_delivering[i].id == id && _delivering[i].done) {
            // The entry is emptied rather than erased, because Poll is walking this vector by
            // index; it skips entries without a callback.
            _delivering[i].done = nullptr;
            return true;
        }
    }
    return false;
}

std::size_t HttpClient::Pending() const {
    std::size_t undelivered = 0;
    for (std::size_t i = _deliverNext; i < _delivering.size(); ++i) {
        if (_delivering[i].done)
            ++undelivered;
    }
    return _inFlight.size() + _refused.size() + undelivered;
}

void HttpClient::CollectFinished(std::vector<Completion>& out) {
    std::vector<HttpTransport::Finished> finished;
    _transport->Collect(finished);
    for (HttpTransport::Finished& transfer : finished) {
        const auto found = _inFlight.find(transfer.id);
        // A transfer whose id is no longer in flight has nobody to answer, so its result is
        // discarded.
        if (found == _inFlight.end())
            continue;
        out.push_back(Completion{transfer.id, std::move(found->second), std::move(transfer.response)});
        _inFlight.erase(found);
    }
}

void HttpClient::Poll() {
    // A callback that polls again must not deliver the rest of this batch out of order.
    if (_polling)
        return;
    _polling = true;
    _delivering.clear();
    _deliverNext = 0;
    // The queue is emptied before any callback runs, so a request refused during a callback waits
    // for the next Poll.
    while (!_refused.empty()) {
        _delivering.push_back(std::move(_refused.front()));
        _refused.pop_front();
    }
    CollectFinished(_delivering);
    // Callbacks may post or cancel requests; the batch and its index stay valid throughout.
    while (_deliverNext < _delivering.size()) {
        Completion completion = std::move(_delivering[_deliverNext]);
        // Advancing before the call means that a callback which cancels its own id gets false, and
        // Pending no longer counts it.
        ++_deliverNext;
        if (!completion.done)
            continue;
        // An exception is logged and stopped here, so the remaining callbacks still run and
        // _polling is reset; left set, it would make every later Poll return at once.
        try {
            completion.done(completion.response);
        } catch (const std::exception& error) {
            Log::Exception(error);
        } catch (...) {
            Log::Exception("[HttpClient] A request callback threw a non-standard exception");
        }
    }
    _delivering.clear();
    _deliverNext = 0;
    _polling = false;
}

bool HttpClient::WaitForActivity(std::chrono::milliseconds timeout) {
    // A refusal is ready to be answered without waiting.
    if (!_refused.empty())
        return true;
    return _transport->WaitForActivity(timeout);
}

}  // namespace engine::net
