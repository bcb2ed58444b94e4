#pragma once
// Asynchronous HTTP(S) form posts for the frame loop. PostForm() only queues a request; the frame
// loop calls Poll() once per frame on the main thread, which advances every transfer without
// blocking and runs the callbacks of those that finished. Callbacks run inside Poll() only.
//
// The transfers themselves are the platform's (engine/net/HttpTransport.h): libcurl on desktop,
// the browser's fetch on the web. Security: TLS peer and host-name verification are always on
// (the system's certificate authorities plus an optional extra CA file on desktop; the browser's
// own checks on the web). Plain http:// is allowed only to loopback hosts (127.0.0.0/8, localhost,
// [::1]) and, in a browser, to the page's own origin; any other plain-http URL is refused without
// being sent. Redirects are not followed.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/net/UrlEncode.h"

namespace engine::net {

using RequestId = std::uint64_t;
class HttpTransport;

struct RequestOptions {
    // Limit for the whole transfer, connection included; 0 or less means no limit.
    double timeoutSeconds = 0.0;
    // Send the body with a Content-Length instead of chunked transfer encoding.
    bool noChunked = false;
    // A longer answer fails the request rather than filling memory.
    std::size_t maxResponseBytes = 16u << 20;
};

struct HttpResponse {
    long status = 0;    // HTTP status; 0 when the transfer failed
    std::string body;   // the answer's body (empty on transport failure)
    std::string error;  // transport error text (connection, TLS, timeout, refusal); empty otherwise
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues a POST of `fields`, URL-encoded in order as application/x-www-form-urlencoded, without
    // an "Expect: 100-continue" handshake. `done` runs exactly once, inside a later Poll(), unless
    // the request is cancelled first. A refused URL is answered on the next Poll() with status 0.
    RequestId PostForm(std::string url, FormFields fields, RequestOptions options, Callback done);

    // Drops a request that has not been answered yet; its callback will not run. False if unknown.
    bool Cancel(RequestId id);
    // Requests whose callback has not run yet.
    std::size_t Pending() const;

    // Advances every transfer without blocking and runs the callbacks of the finished ones.
    void Poll();
    // Waits up to `timeout` for network activity on the transfers in flight. For tools, tests and
    // runs on simulated time that have nothing else to do; never call it from a frame on real
    // time. Returns false where the platform cannot wait (a browser page), true otherwise.
    bool WaitForActivity(std::chrono::milliseconds timeout);

    // An extra PEM file of certificate authorities trusted besides the system's, for every client
    // (a local service's self-signed certificate, say). An empty path removes it.
    static void SetExtraCaFile(const std::filesystem::path& path);
    static std::filesystem::path ExtraCaFile();

    // Whether plain http may be used with this URL host: 127.0.0.0/8, "localhost", "::1" or "[::1]".
    static bool IsLoopbackHost(std::string_view host);

private:
    struct Completion {
        RequestId id;
        Callback done;
        HttpResponse response;
    };

    void Refuse(RequestId id, std::string error, Callback done);
    void CollectFinished(std::vector<Completion>& out);

    std::unique_ptr<HttpTransport> _transport;
    RequestId _nextId = 1;
    std::unordered_map<RequestId, Callback> _inFlight;
    std::deque<Completion> _refused;
    std::vector<Completion> _delivering;
    std::size_t _deliverNext = 0;
    bool _polling = false;
};

}  // namespace engine::net
