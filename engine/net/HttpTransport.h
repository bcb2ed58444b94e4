#pragma once
// The platform's half of HttpClient: it sends form posts and reports the finished ones, without
// ever blocking. One implementation per platform, chosen at build time: desktop/CurlTransport.cpp
// (libcurl), web/FetchTransport.cpp (the browser's fetch). HttpClient keeps the callbacks, the
// refusals and the order of delivery, so a transport only moves bytes.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"

namespace engine::net {

class HttpTransport {
public:
    struct Finished {
        RequestId id = 0;
        HttpResponse response;
    };

    // The platform's transport; never null.
    static std::unique_ptr<HttpTransport> Create();
    virtual ~HttpTransport() = default;

    // Starts a POST of `body` (already form-encoded). Returns an empty string when the transfer
    // started, else why the request was refused without being sent (bad URL, a scheme or plain
    // http that is not allowed, no resources); the caller answers it with that error.
    virtual std::string Start(RequestId id, const std::string& url, std::string body,
                              const RequestOptions& options) = 0;
    // Drops a transfer that has not been reported yet.
    virtual void Cancel(RequestId id) = 0;
    // Adds the transfers that finished since the last call to `out`.
    virtual void Collect(std::vector<Finished>& out) = 0;
    // Waits up to `timeout` for network activity (tools and tests only). Returns false at once
    // where the platform cannot wait (a browser page: its transfers advance between frames).
    virtual bool WaitForActivity(std::chrono::milliseconds timeout) = 0;
};

// The refusal text for a plain-http request to a host that is not loopback, shared by the backends.
std::string PlainHttpRefusal(const std::string& host);

}  // namespace engine::net
