#include "engine/net/HttpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "engine/base/ReadFile.h"
#include "engine/log/Log.h"

namespace engine::net {
namespace {

struct TrustSettings {
    std::mutex mutex;
    std::filesystem::path extraCaFile;
    // The system bundle followed by the extra file, rebuilt when the extra file changes.
    std::filesystem::path cachedFor;
    std::filesystem::file_time_type cachedTime{};
    std::string cachedBundle;
};

TrustSettings& Trust() {
    static TrustSettings settings;
    return settings;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The system's CA bundle as libcurl would load it by default.
std::string SystemCaBundle() {
    static const std::string bundle = [] {
        CURL* probe = curl_easy_init();
        char* path = nullptr;
        std::string text;
        if (probe && curl_easy_getinfo(probe, CURLINFO_CAINFO, &path) == CURLE_OK && path) {
            text = ReadFile(path).value_or("");
        }
        if (probe)
            curl_easy_cleanup(probe);
        return text;
    }();
    return bundle;
}

// What to trust for one request: nothing special (libcurl's defaults), or the system bundle plus
// the extra file. Fails with a message when the extra file cannot be read.
bool TrustedBundle(std::string& bundle, std::string& error) {
    auto& trust = Trust();
    std::lock_guard lock(trust.mutex);
    bundle.clear();
    if (trust.extraCaFile.empty())
        return true;
    std::error_code code;
    const auto time = std::filesystem::last_write_time(trust.extraCaFile, code);
    if (code) {
        error =
            fmt::format("cannot read the extra CA file '{}': {}", trust.extraCaFile.string(), code.message());
        return false;
    }
    if (trust.cachedFor != trust.extraCaFile || trust.cachedTime != time) {
        const auto extra = ReadFile(trust.extraCaFile);
        if (!extra) {
            error = fmt::format("cannot read the extra CA file '{}'", trust.extraCaFile.string());
            return false;
        }
        trust.cachedBundle = SystemCaBundle() + "\n" + *extra + "\n";
        trust.cachedFor = trust.extraCaFile;
        trust.cachedTime = time;
    }
    bundle = trust.cachedBundle;
    return true;
}

std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr)
        return {};
    std::string result(text);
    curl_free(text);
    return result;
}

}  // namespace

struct HttpClient::Transfer {
    RequestId id = 0;
    CURL* easy = nullptr;
    CURLU* url = nullptr;
    curl_slist* headers = nullptr;
    Callback done;
    std::string body;
    std::size_t sent = 0;
    std::string response;
    std::size_t maxResponseBytes = 0;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy)
            curl_easy_cleanup(easy);
        if (headers)
            curl_slist_free_all(headers);
        if (url)
            curl_url_cleanup(url);
    }

    static std::size_t OnData(char* data, std::size_t size, std::size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const std::size_t bytes = size * count;
        if (transfer->response.size() + bytes > transfer->maxResponseBytes) {
            transfer->tooLarge = true;
            return 0;  // makes libcurl abort the transfer
        }
        transfer->response.append(data, bytes);
        return bytes;
    }

    static std::size_t OnSend(char* buffer, std::size_t size, std::size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const std::size_t bytes = std::min(size * count, transfer->body.size() - transfer->sent);
        std::memcpy(buffer, transfer->body.data() + transfer->sent, bytes);
        transfer->sent += bytes;
        return bytes;
    }
};

HttpClient::HttpClient() {
    InitCurlOnce();
    _multi = curl_multi_init();
    if (!_multi)
        Log::Error("[HttpClient] Cannot create the transfer set; every request will fail");
}

HttpClient::~HttpClient() {
    for (auto& [id, transfer] : _transfers)
        curl_multi_remove_handle(_multi, transfer->easy);
    _transfers.clear();
    if (_multi)
        curl_multi_cleanup(_multi);
}

void HttpClient::SetExtraCaFile(const std::filesystem::path& path) {
    auto& trust = Trust();
    std::lock_guard lock(trust.mutex);
    trust.extraCaFile = path;
}

std::filesystem::path HttpClient::ExtraCaFile() {
    auto& trust = Trust();
    std::lock_guard lock(trust.mutex);
    return trust.extraCaFile;
}

bool HttpClient::IsLoopbackHost(std::string_view host) {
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
    if (!_multi) {
        Refuse(id, "the HTTP client could not be initialised", std::move(done));
        return id;
    }

    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->url = curl_url();
    if (!transfer->url) {
        Refuse(id, "out of memory", std::move(done));
        return id;
    }
    if (const CURLUcode parsed = curl_url_set(transfer->url, CURLUPART_URL, url.c_str(), 0);
        parsed != CURLUE_OK) {
        Refuse(id, fmt::format("invalid URL: {}", curl_url_strerror(parsed)), std::move(done));
        return id;
    }
    std::string scheme = UrlPart(transfer->url, CURLUPART_SCHEME);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const std::string host = UrlPart(transfer->url, CURLUPART_HOST);
    const bool loopback = IsLoopbackHost(host);
    if (scheme == "http" && !loopback) {
        Log::Errorf(
            "[HttpClient] Refused a plain-http request to '{}': plain http is only allowed for loopback "
            "hosts",
            host);
        Refuse(id,
               fmt::format("refused: plain http is only allowed for loopback hosts (127.0.0.0/8, localhost, "
                           "[::1]), not '{}'; use https",
                           host),
               std::move(done));
        return id;
    }
    if (scheme != "http" && scheme != "https") {
        Refuse(id, fmt::format("refused: only http and https URLs are supported, not '{}'", scheme),
               std::move(done));
        return id;
    }
    std::string bundle;
    std::string trustError;
    if (scheme == "https" && !TrustedBundle(bundle, trustError)) {
        Refuse(id, std::move(trustError), std::move(done));
        return id;
    }

    transfer->easy = curl_easy_init();
    if (!transfer->easy) {
        Refuse(id, "cannot create a transfer", std::move(done));
        return id;
    }
    transfer->done = std::move(done);
    transfer->body = EncodeForm(fields);
    transfer->maxResponseBytes = options.maxResponseBytes;

    CURL* easy = transfer->easy;
    curl_easy_setopt(easy, CURLOPT_CURLU, transfer->url);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    // Chunked request bodies and Content-Length are HTTP/1.1 notions; stay on it so both mean what they say.
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!bundle.empty()) {
        curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_COPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }
    // Loopback peers are this machine: never route them through a configured proxy.
    if (loopback)
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    if (options.timeoutSeconds > 0.0) {
        const double ms = std::ceil(options.timeoutSeconds * 1000.0);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::min(ms, 2.0e9)));
    }

    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    transfer->headers =
        curl_slist_append(transfer->headers, "Content-Type: application/x-www-form-urlencoded");
    // An empty "Expect:" stops libcurl from waiting for a "100 Continue" before sending the body.
    transfer->headers = curl_slist_append(transfer->headers, "Expect:");
    if (options.noChunked) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
    } else {
        transfer->headers = curl_slist_append(transfer->headers, "Transfer-Encoding: chunked");
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Transfer::OnSend);
        curl_easy_setopt(easy, CURLOPT_READDATA, transfer.get());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

    if (const CURLMcode added = curl_multi_add_handle(_multi, easy); added != CURLM_OK) {
        Refuse(id, fmt::format("cannot start the transfer: {}", curl_multi_strerror(added)),
               std::move(transfer->done));
        return id;
    }
    _transfers.emplace(id, std::move(transfer));
    return id;
}

bool HttpClient::Cancel(RequestId id) {
    if (const auto found = _transfers.find(id); found != _transfers.end()) {
        curl_multi_remove_handle(_multi, found->second->easy);
        _transfers.erase(found);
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
    return _transfers.size() + _refused.size() + undelivered;
}

void HttpClient::CollectFinished(std::vector<Completion>& out) {
    int running = 0;
    curl_multi_perform(_multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(_multi, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
        if (!transfer)
            continue;
        const CURLcode result = message->data.result;
        HttpResponse response;
        if (result == CURLE_OK) {
            curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &response.status);
            response.body = std::move(transfer->response);
        } else if (transfer->tooLarge) {
            response.error = fmt::format("the answer is larger than {} bytes", transfer->maxResponseBytes);
        } else {
            response.error = transfer->errorText[0] ? transfer->errorText : curl_easy_strerror(result);
            // A refused certificate is an attack or a broken deployment, never a passing network
            // fault: always worth an error naming the host, whatever the caller logs.
            if (result == CURLE_PEER_FAILED_VERIFICATION || result == CURLE_SSL_ISSUER_ERROR ||
                result == CURLE_SSL_PINNEDPUBKEYNOTMATCH || result == CURLE_SSL_INVALIDCERTSTATUS)
                Log::Errorf("[HttpClient] The certificate of '{}' was refused: {}",
                            UrlPart(transfer->url, CURLUPART_HOST), response.error);
        }
        const RequestId id = transfer->id;
        Callback done = std::move(transfer->done);
        curl_multi_remove_handle(_multi, transfer->easy);
        _transfers.erase(id);
        out.push_back(Completion{id, std::move(done), std::move(response)});
    }
}

void HttpClient::Poll() {
    // A callback that polls again must not deliver the rest of this batch out of order.
    if (_polling || !_multi)
        return;
    _polling = true;
    _delivering.clear();
    _deliverNext = 0;
    while (!_refused.empty()) {
        _delivering.push_back(std::move(_refused.front()));
        _refused.pop_front();
    }
    CollectFinished(_delivering);
    // Callbacks may post or cancel requests; the batch and its index stay valid throughout.
    while (_deliverNext < _delivering.size()) {
        Completion completion = std::move(_delivering[_deliverNext]);
        ++_deliverNext;
        if (!completion.done)
            continue;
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

void HttpClient::WaitForActivity(std::chrono::milliseconds timeout) {
    if (!_multi || !_refused.empty())
        return;
    int ready = 0;
    curl_multi_poll(_multi, nullptr, 0, static_cast<int>(timeout.count()), &ready);
}

}  // namespace engine::net
