// Desktop backend of HttpClient: libcurl's multi interface, advanced without blocking by Collect().

#include <curl/curl.h>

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
#include "engine/net/HttpTransport.h"

namespace engine::net {
namespace {

// The system bundle followed by the extra file, rebuilt when the extra file changes.
struct TrustCache {
    // TrustedBundle holds this from its first look at the fields below until it has copied the
    // bundle out, so path, time and text stay a matching set.
    std::mutex mutex;
    std::filesystem::path cachedFor;
    std::filesystem::file_time_type cachedTime{};
    std::string cachedBundle;
};

TrustCache& Trust() {
    static TrustCache cache;
    return cache;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The system's CA bundle as libcurl would load it by default.
std::string SystemCaBundle() {
    // Built on the first call and kept for the life of the process, so later changes to the
    // system's file are not picked up. It stays empty when libcurl names no default file or that
    // file cannot be read.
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
    const std::filesystem::path extraCaFile = HttpClient::ExtraCaFile();
    auto& trust = Trust();
    std::lock_guard lock(trust.mutex);
    // An empty bundle together with a true result tells Start to leave libcurl's own trust
    // settings alone.
    bundle.clear();
    if (extraCaFile.empty())
        return true;
    std::error_code code;
    const auto time = std::filesystem::last_write_time(extraCaFile, code);
    if (code) {
        error = fmt::format("cannot read the extra CA file '{}': {}", extraCaFile.string(), code.message());
        return false;
    }
    // Either a different path or a different modification time forces a rebuild; otherwise only
    // the file's time is looked up and its content is not read again.
    if (trust.cachedFor != extraCaFile || trust.cachedTime != time) {
        const auto extra = ReadFile(extraCaFile);
        if (!extra) {
            error = fmt::format("cannot read the extra CA file '{}'", extraCaFile.string());
            return false;
        }
        // The added newlines keep the last PEM line of one file from running into the first line
        // of the next when a file lacks a final line end.
        trust.cachedBundle = SystemCaBundle() + "\n" + *extra + "\n";
        // The key is updated only after a successful read, so a failed read leaves the old key
        // with its old bundle and the next call tries again.
        trust.cachedFor = extraCaFile;
        trust.cachedTime = time;
    }
    bundle = trust.cachedBundle;
    return true;
}

// Copies one part of a parsed URL out of libcurl's allocation, which must go back through
// curl_free. A missing part and a failed lookup both give an empty string.
std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr)
        return {};
    std::string result(text);
    curl_free(text);
    return result;
}

// All that one request needs until it is reported or cancelled. libcurl keeps raw pointers to this
// object, its error buffer, header list and body, so it must stay at one address while the
// transfer runs; that is why it is held through a unique_ptr.
struct Transfer {
    RequestId id = 0;
    CURL* easy = nullptr;
    CURLU* url = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    std::size_t sent = 0;
    std::string response;
    std::size_t maxResponseBytes = 0;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};

    // The easy handle goes first because it still refers to the header list and the URL. By then
    // it must be out of the multi handle. Start can give up halfway, so any of the three may be
    // null.
    ~Transfer() {
        if (easy)
            curl_easy_cleanup(easy);
        if (headers)
            curl_slist_free_all(headers);
        if (url)
            curl_url_cleanup(url);
    }

    // Receives a piece of the answer. The limit itself is allowed: with a limit of 100 and 90
    // bytes held, 10 more are kept, while 11 abort the transfer and none of that piece is stored.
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

    // Hands libcurl the next piece of a chunked body. A 10-byte body read through a 4-byte buffer
    // goes out as 4, 4 and 2; the following call returns 0, which marks the end of the body.
    static std::size_t OnSend(char* buffer, std::size_t size, std::size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const std::size_t bytes = std::min(size * count, transfer->body.size() - transfer->sent);
        std::memcpy(buffer, transfer->body.data() + transfer->sent, bytes);
        transfer->sent += bytes;
        return bytes;
    }
};

// Runs all transfers on one multi handle without a thread of its own: Start registers a transfer,
// and Collect moves the bytes and reports results. Nothing here locks the map or the handle, so
// calls must not overlap.
class CurlTransport final : public HttpTransport {
public:
    CurlTransport() {
        InitCurlOnce();
        _multi = curl_multi_init();
        if (!_multi)
            Log::Error("[HttpClient] Cannot create the transfer set; every request will fail");
    }
    ~CurlTransport() override {
        // The order matters: handles leave the multi handle, then the transfers free them, then
        // the multi handle itself goes. If its creation failed, Start has refused every request
        // and the map is empty.
        for (auto& [id, transfer] : _transfers)
            curl_multi_remove_handle(_multi, transfer->easy);
        _transfers.clear();
        if (_multi)
            curl_multi_cleanup(_multi);
    }

    std::string Start(RequestId id, const std::string& url, std::string body,
                      const RequestOptions& options) override;
    void Cancel(RequestId id) override;
    void Collect(std::vector<Finished>& out) override;
    bool WaitForActivity(std::chrono::milliseconds timeout) override;

private:
    CURLM* _multi = nullptr;
    std::unordered_map<RequestId, std::unique_ptr<Transfer>> _transfers;
};

// Checks the URL and trust settings, then configures the handle and adds it to the set. Each early
// return destroys the half-built transfer, so a refused request leaves nothing behind for Collect
// or Cancel.
std::string CurlTransport::Start(RequestId id, const std::string& url, std::string body,
                                 const RequestOptions& options) {
    if (!_multi)
        return "the HTTP client could not be initialised";

    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->url = curl_url();
    if (!transfer->url) {
        return "out of memory";
    }
    if (const CURLUcode parsed = curl_url_set(transfer->url, CURLUPART_URL, url.c_str(), 0);
        parsed != CURLUE_OK) {
        return fmt::format("invalid URL: {}", curl_url_strerror(parsed));
    }
    std::string scheme = UrlPart(transfer->url, CURLUPART_SCHEME);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const std::string host = UrlPart(transfer->url, CURLUPART_HOST);
    const bool loopback = HttpClient::IsLoopbackHost(host);
    if (scheme == "http" && !loopback) {
        return PlainHttpRefusal(host);
    }
    // Without extra flags the parser already rejects a URL that has no scheme, so this is for
    // schemes libcurl may know but this client does not speak, such as ftp.
    if (scheme != "http" && scheme != "https") {
        return fmt::format("refused: only http and https URLs are supported, not '{}'", scheme);
    }
    std::string bundle;
    std::string trustError;
    if (scheme == "https" && !TrustedBundle(bundle, trustError)) {
        return trustError;
    }

    transfer->easy = curl_easy_init();
    if (!transfer->easy) {
        return "cannot create a transfer";
    }
    transfer->body = std::move(body);
    transfer->maxResponseBytes = options.maxResponseBytes;

    CURL* easy = transfer->easy;
    // The transfer uses the already parsed URL, so the host checked above and the host contacted
    // come from the same parse.
    curl_easy_setopt(easy, CURLOPT_CURLU, transfer->url);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is reported with its own 3xx status instead of being followed; its target would
    // not have passed the scheme and loopback checks above.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, which would disturb a process with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Lets Collect get from a finished easy handle back to its Transfer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    // Chunked request bodies and Content-Length are HTTP/1.1 notions; stay on it so both mean what they say.
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name, in addition to the chain check
    // above.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!bundle.empty()) {
        // The copy flag is needed because `bundle` is a local that is gone before the transfer
        // runs.
        curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_COPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }
    // Loopback peers are this machine: never route them through a configured proxy.
    if (loopback)
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    // Zero or a negative value sets no overall limit. Rounding up keeps tiny limits alive: 0.0004
    // s becomes 1 ms, whereas 0 would mean no limit to libcurl. The cap of 2.0e9 ms still fits a
    // 32-bit long.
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
        // libcurl does not copy this body, so it must stay unchanged in the Transfer. The explicit
        // size lets the body contain zero bytes and supplies the Content-Length.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
    } else {
        transfer->headers = curl_slist_append(transfer->headers, "Transfer-Encoding: chunked");
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Transfer::OnSend);
        curl_easy_setopt(easy, CURLOPT_READDATA, transfer.get());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

    if (const CURLMcode added = curl_multi_add_handle(_multi, easy); added != CURLM_OK)
        return fmt::format("cannot start the transfer: {}", curl_multi_strerror(added));
    // Stored only after the add succeeded, so every entry in the map belongs to a handle that is
    // in the set.
    _transfers.emplace(id, std::move(transfer));
    return {};
}

// An id that is unknown or already reported is ignored. The handle must leave the set before
// erasing the entry frees it.
void CurlTransport::Cancel(RequestId id) {
    if (const auto found = _transfers.find(id); found != _transfers.end()) {
        curl_multi_remove_handle(_multi, found->second->easy);
        _transfers.erase(found);
    }
}

void CurlTransport::Collect(std::vector<Finished>& out) {
    if (!_multi)
        return;
    int running = 0;
    // Does whatever can be done without waiting, and queues the completion messages read below.
    // Transfers make progress only when this is called.
    curl_multi_perform(_multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(_multi, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
        if (!transfer)
            continue;
        // Copied now because the message is no longer valid once its handle is removed from the
        // set.
        const CURLcode result = message->data.result;
        HttpResponse response;
        // Success means the HTTP exchange completed, whatever the status: a 404 lands here too,
        // with its body and no error text.
        if (result == CURLE_OK) {
            curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &response.status);
            response.body = std::move(transfer->response);
        } else if (transfer->tooLarge) {
            // Tested before the general case, since libcurl would describe the abort from OnData
            // only as a failed write.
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
        // The id is copied first because erasing the entry destroys the Transfer that holds it.
        const RequestId id = transfer->id;
        curl_multi_remove_handle(_multi, transfer->easy);
        _transfers.erase(id);
        out.push_back(Finished{id, std::move(response)});
    }
}

// True means that waiting is possible here, not that something happened: a timeout also returns
// true. Results still have to be fetched with Collect.
bool CurlTransport::WaitForActivity(std::chrono::milliseconds timeout) {
    if (!_multi)
        return false;
    int ready = 0;
    curl_multi_poll(_multi, nullptr, 0, static_cast<int>(timeout.count()), &ready);
    return true;
}

}  // namespace

std::unique_ptr<HttpTransport> HttpTransport::Create() {
    return std::make_unique<CurlTransport>();
}

}  // namespace engine::net
