// Browser backend of HttpClient: the browser's fetch (emscripten's Fetch API). Transfers run in
// the browser and report back between frames; Collect() hands over those that finished. TLS is
// the browser's. Plain http goes to loopback hosts and to the page's own origin (the page itself
// came over that connection, so the request adds no exposure), nowhere else.

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/net/HttpTransport.h"

namespace engine::net {
namespace {

// stringToNewUTF8 allocates the text with malloc, so the caller must free it.
EM_JS(char*, FetchPageOrigin, (), { return stringToNewUTF8(location.origin); });

std::string Lower(std::string text) {
    // Taking unsigned char matters: tolower is undefined for the negative values a plain char may
    // hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

struct UrlParts {
    std::string scheme;
    std::string host;
    std::string origin;  // scheme://authority, lower case
};

// Splits an absolute URL into what the policy needs; false when it is not one.
bool SplitUrl(const std::string& url, UrlParts& parts) {
    // An empty scheme is refused along with a missing one.
    const auto colon = url.find("://");
    if (colon == std::string::npos || colon == 0)
        return false;
    parts.scheme = Lower(url.substr(0, colon));
    const auto start = colon + 3;
    // The authority ends at the first slash, question mark or hash, or at the end of the URL. For
    // the authority Host:8080 the host becomes Host, while the origin keeps the port and ends in
    // host:8080.
    const auto end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (authority.find('@') != std::string::npos)
        return false;  // credentials in a URL are never sent
    parts.origin = parts.scheme + "://" + Lower(authority);
    // An IPv6 host contains colons itself, so it is cut at the closing bracket, brackets included,
    // and not at the first colon as other hosts are.
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos)
            return false;
        parts.host = authority.substr(0, close + 1);
    } else {
        parts.host = authority.substr(0, authority.find(':'));
    }
    if (parts.host.empty())
        return false;
    // Spaces and control characters anywhere in the URL make it invalid. The parts are already
    // filled by then, so they mean something only when the result is true.
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

std::string OwnOrigin() {
    // The page's origin stays the same while the page lives, so JavaScript is asked once.
    static const std::string origin = [] {
        char* text = FetchPageOrigin();
        std::string value = text ? Lower(text) : std::string();
        std::free(text);
        return value;
    }();
    return origin;
}

class FetchTransport final : public HttpTransport {
public:
    ~FetchTransport() override {
        for (auto& [id, transfer] : _transfers)
            Close(transfer);
    }

    // Returns an empty string when the transfer has started, otherwise the reason it did not. The
    // URL checks come before anything is stored, so a refused request leaves no entry and never
    // shows up in Collect().
    std::string Start(RequestId id, const std::string& url, std::string body,
                      const RequestOptions& options) override {
        UrlParts parts;
        if (!SplitUrl(url, parts))
            return fmt::format("invalid URL: '{}'", url.substr(0, 200));
        if (parts.scheme != "http" && parts.scheme != "https")
            return fmt::format("refused: only http and https URLs are supported, not '{}'", parts.scheme);
        // The origins are compared as whole strings, so scheme, host and port must all match the
        // page's.
        if (parts.scheme == "http" && !HttpClient::IsLoopbackHost(parts.host) && parts.origin != OwnOrigin())
            return PlainHttpRefusal(parts.host);

        // The request keeps pointers to this entry and to its body, so the body is moved in first
        // and the entry must stay in the map until the transfer ends.
        Transfer& transfer = _transfers[id];
        transfer.owner = this;
        transfer.id = id;
        transfer.body = std::move(body);
        transfer.maxResponseBytes = options.maxResponseBytes;

        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "POST");
        // Without this flag the answer's bytes would not be in fetch->data when OnDone reads them.
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        // Names and values alternate, and the null ends the list.
        static const char* const headers[] = {"Content-Type", "application/x-www-form-urlencoded", nullptr};
        attr.requestHeaders = headers;
        attr.requestData = transfer.body.data();
        attr.requestDataSize = transfer.body.size();
        // Rounding up keeps a tiny timeout from becoming 0, which means no timeout: 0.0004 s gives
        // 1 ms, and 1.5 s gives 1500. The cap of 2.0e9 ms stays within a signed 32-bit integer.
        // Zero or less leaves the default, no limit.
        if (options.timeoutSeconds > 0.0)
            attr.timeoutMSecs =
                static_cast<unsigned long>(std::min(std::ceil(options.timeoutSeconds * 1000.0), 2.0e9));
        attr.userData = &transfer;
        attr.onsuccess = &FetchTransport::OnDone;
        attr.onerror = &FetchTransport::OnDone;
        transfer.fetch = emscripten_fetch(&attr, url.c_str());
        if (!transfer.fetch) {
            _transfers.erase(id);
            return "cannot start the transfer";
        }
        return {};
    }

    void Cancel(RequestId id) override {
        if (const auto found = _transfers.find(id); found != _transfers.end()) {
            Close(found->second);
            _transfers.erase(found);
        }
    }

    // Appends to `out` in the order the transfers finished and keeps what the caller already had
    // there.
    void Collect(std::vector<Finished>& out) override {
        for (Finished& finished : _finished)
            out.push_back(std::move(finished));
        _finished.clear();
    }

    // A browser page cannot wait: the transfers advance between frames.
    bool WaitForActivity(std::chrono::milliseconds) override { return false; }

private:
    // What one running request needs until it ends. The owner pointer lets the static callback
    // find its transport.
    struct Transfer {
        FetchTransport* owner = nullptr;
        RequestId id = 0;
        std::string body;
        std::size_t maxResponseBytes = 0;
        emscripten_fetch_t* fetch = nullptr;
    };

    static void Close(Transfer& transfer) {
        if (transfer.fetch)
            emscripten_fetch_close(transfer.fetch);
        transfer.fetch = nullptr;
    }

    // Runs from the browser's event loop between frames, for success and failure alike.
    static void OnDone(emscripten_fetch_t* fetch) {
        auto* transfer = static_cast<Transfer*>(fetch->userData);
        FetchTransport& self = *transfer->owner;
        HttpResponse response;
        // Status 0 means no HTTP answer arrived. Any other status, a 404 included, is passed on as
        // a response with its body and not as an error.
        if (fetch->status == 0) {
            response.error = fetch->statusText[0]
                                 ? fmt::format("the request failed: {}", fetch->statusText)
                                 : std::string("the request failed (network error or timeout)");
        } else if (static_cast<std::size_t>(fetch->numBytes) > transfer->maxResponseBytes) {
            response.error = fmt::format("the answer is larger than {} bytes", transfer->maxResponseBytes);
        } else {
            response.status = fetch->status;
            response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        }
        // The id is copied because erasing the entry destroys the transfer it is read from. The
        // response was filled earlier, since closing the fetch frees its data and status text.
        const RequestId id = transfer->id;
        Close(*transfer);
        self._transfers.erase(id);
        self._finished.push_back(Finished{id, std::move(response)});
    }

    // The map's nodes do not move when it grows, so the pointers handed to the browser stay valid
    // while other requests are added.
    std::unordered_map<RequestId, Transfer> _transfers;
    std::vector<Finished> _finished;
};

}  // namespace

std::unique_ptr<HttpTransport> HttpTransport::Create() {
    return std::make_unique<FetchTransport>();
}

}  // namespace engine::net
