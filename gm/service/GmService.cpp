/*
 * Runs the game's HTTP or HTTPS endpoints on a background thread and stores what clients report.
 * Start opens the database once, registers a POST route for each name in the endpoint table and
 * begins listening. A request passes the rate limit, has its body read under a size limit, is
 * logged, may meet an injected fault, and is then validated and sent to the code for its endpoint.
 * Worker threads run these steps at the same time, so the configuration, the request log, the rate
 * buckets and the stop signal each have their own mutex. Stop wakes delayed requests before it
 * joins the threads.
 */
#include "gm/service/GmService.h"

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>

#include <fmt/format.h>
#include <httplib.h>

#include "engine/log/Log.h"
#include "gm/service/ConnectionPool.h"
#include "gm/service/Schema.h"
#include "gm/service/WebFolder.h"

namespace gmservice {
namespace {

// What Dispatch checks before an endpoint's own code runs. With needsPlayer set, playerId must be
// a positive integer naming a player of that game.
struct EndpointSpec {
    bool needsPlayer;
    std::vector<std::string> required;  // fields after the common three
};

// This table drives both the routes, through Endpoints, and the checks in Dispatch. A name added
// here gets a POST route at once and is handled by Report unless Dispatch names it separately.
const std::map<std::string, EndpointSpec>& Specs() {
    static const std::map<std::string, EndpointSpec> specs = {
        {"initialize", {false, {"deviceId"}}},
        {"updatePlayerProgress", {true, {"progress"}}},
        {"updateSessionData", {true, {"sessionData"}}},
        {"updateSessionDataSuccess", {false, {"keys"}}},
        {"updateSession", {true, {"duration"}}},
        {"performance", {false, {"deviceModel", "deviceOs", "qualitySetting", "initialFps", "finalFps"}}},
        {"payment", {true, {"isSubscription", "receipt", "userInitiated"}}},
        {"updatePlayerAppsFlyerAttributes", {true, {"conversionData"}}},
        {"updatePlayerPushAttributes", {true, {"pushToken"}}},
        {"updatePlayerAbTestAttributes", {true, {"abTestId", "abTestGroup"}}},
        {"updatePlayerAdvertiserId", {true, {"advertiserId"}}},
    };
    return specs;
}

template <typename Int>
bool ParseInt(const std::string& text, Int& value) {
    // The whole text must be the number: "12x", " 12" and "+12" are refused, as are values too
    // large for Int. Callers must not use the value after a failure without thought: "abc" leaves
    // it as it was, but "12x" has already set it to 12.
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

// Compares in time independent of where the texts first differ.
bool SameSecret(const std::string& a, const std::string& b) {
    // A length difference has to count by itself, because the shorter text is padded with zero
    // bytes below. Otherwise "ab" would equal "ab" followed by a zero byte.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned char>(x ^ y);
    }
    return diff == 0;
}

// The fields of a form body, decoded, in the order of the body (the HTTP library's own parse sorts
// them by name and refuses bodies over a few kilobytes).
std::vector<std::pair<std::string, std::string>> ParseForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t start = 0;
    // The last field has no '&' after it, so end becomes body.size() and start moves one past it,
    // which ends the loop. "a=1&&b" gives a with "1" and b with an empty value; the empty piece
    // between the two '&' is skipped.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string_view pair(body.data() + start, end - start);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            // Splitting comes before decoding, so an encoded '&' or '=' inside a name or value
            // stays part of it. Without '=', eq is npos and substr takes the whole piece as the
            // name.
            std::string name = httplib::detail::decode_url(std::string(pair.substr(0, eq)), true);
            std::string value = eq == std::string_view::npos
                                    ? std::string()
                                    : httplib::detail::decode_url(std::string(pair.substr(eq + 1)), true);
            fields.emplace_back(std::move(name), std::move(value));
        }
        start = end + 1;
    }
    return fields;
}

// When the request this thread serves arrived, for the access log.
std::chrono::steady_clock::time_point& RequestStart() {
    // One value per thread is enough because a worker serves one request at a time, and the
    // pre-routing handler and the logger for that request run on the same thread.
    thread_local std::chrono::steady_clock::time_point start;
    return start;
}

// The code in the body is separate from the HTTP status: a wrong secret key or an unknown player
// is reported here while the HTTP status stays 200.
std::string ErrorBody(int code, const std::string& message) {
    engine::Json body = engine::Json::object();
    body["ServerReturnCode"] = code;
    body["error"] = message;
    return engine::DumpJson(body);
}

}  // namespace

bool IsFormContentType(std::string_view contentType) {
    constexpr std::string_view kForm = "application/x-www-form-urlencoded";
    // Parameters after ';' are ignored, so "Application/X-WWW-Form-Urlencoded; charset=UTF-8" is
    // accepted. Without a ';' the whole text is kept.
    std::string_view type = contentType.substr(0, contentType.find(';'));
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!type.empty() && blank(type.front()))
        type.remove_prefix(1);
    while (!type.empty() && blank(type.back()))
        type.remove_suffix(1);
    // The sizes must be compared first, since std::equal reads as many characters from kForm as
    // type has. Only the received side is lowered because kForm is already lower case.
    return type.size() == kForm.size() &&
           std::equal(type.begin(), type.end(), kForm.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// An estimate built from text sizes rather than allocated capacity. Log adds it when an entry goes
// in and subtracts it when the entry goes out, so it must give the same figure both times; a copy
// of a request does.
std::size_t ReceivedRequest::LogBytes() const {
    std::size_t bytes =
        sizeof(ReceivedRequest) + endpoint.size() + contentType.size() + transferEncoding.size();
    for (const auto& [name, value] : fields)
        bytes += sizeof(fields[0]) + name.size() + value.size();
    return bytes;
}

// The first field of that name wins when the body repeats it. A missing field and an empty one
// both give an empty text, so code that must tell them apart uses HasField.
std::string ReceivedRequest::Field(const std::string& name) const {
    for (const auto& [key, value] : fields) {
        if (key == name)
            return value;
    }
    return {};
}

bool ReceivedRequest::HasField(const std::string& name) const {
    return std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; });
}

const std::vector<std::string>& GmService::Endpoints() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, spec] : Specs())
            out.push_back(name);
        return out;
    }();
    return names;
}

GmService::GmService(ServiceOptions options, ServiceConfig config)
    : _options(std::move(options)), _config(std::move(config)) {
    for (const auto& [endpoint, fault] : _config.faults)
        _faults.Set(endpoint, fault);
}

GmService::~GmService() {
    Stop();
}

// Faults are merged, not replaced: one set earlier stays unless the new configuration names the
// same endpoint. They are read before the move below empties the parameter.
void GmService::SetConfig(ServiceConfig config) {
    for (const auto& [endpoint, fault] : config.faults)
        _faults.Set(endpoint, fault);
    std::lock_guard lock(_configMutex);
    _config = std::move(config);
}

// Whole seconds, from the clock in the options when there is one. Rate limiting and the access log
// use the steady clock instead, so a substituted time does not affect them.
std::int64_t GmService::Now() const {
    if (_options.now)
        return _options.now();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool GmService::Start(std::string& error) {
    if (_server) {
        error = "the service is already running";
        return false;
    }
    // Stop keeps the store, so a later Start reuses the open database. It is assigned only after
    // the schema is ready, which lets a failed attempt be repeated from the beginning.
    if (!_store) {
        auto store = OpenSqlDatabase(_options.databasePath, _options.databasePoolSize, error);
        if (!store || !PrepareSchema(*store, error))
            return false;
        _store = std::move(store);
        _database.Attach(_store);
        _sessions.Attach(_store);
    }
    const bool hasCert = !_options.tlsCertFile.empty();
    const bool hasKey = !_options.tlsKeyFile.empty();
    // Both files select HTTPS and neither selects plain HTTP; one without the other is refused
    // rather than falling back to HTTP.
    if (hasCert != hasKey) {
        error = "HTTPS needs both a certificate file and a key file";
        return false;
    }
    // A client may drop a connection the service is still writing to.
    ::signal(SIGPIPE, SIG_IGN);
    _tls = hasCert;
    if (_tls) {
        auto server =
            std::make_unique<httplib::SSLServer>(_options.tlsCertFile.c_str(), _options.tlsKeyFile.c_str());
        // The server is checked while still a local variable. On failure _server stays empty, so
        // Start can be called again without being told that the service is already running.
        if (!server->is_valid()) {
            error = fmt::format("cannot use the certificate '{}' with the key '{}'", _options.tlsCertFile,
                                _options.tlsKeyFile);
            return false;
        }
        _server = std::move(server);
    } else {
        _server = std::make_unique<httplib::Server>();
    }
    // The library's own limit refuses an announced length over ours before reading any of it;
    // the handlers read the body themselves up to the same limit.
    _server->set_payload_max_length(_options.maxBodyBytes);
    // The timeouts, the keep-alive count and the worker count are raised to at least 1, so a zero
    // or negative option cannot turn into an unusable setting.
    _server->set_read_timeout(std::max(1, _options.readTimeoutSeconds), 0);
    _server->set_write_timeout(10, 0);
    _server->set_keep_alive_timeout(std::max(1, _options.idleTimeoutSeconds));
    _server->set_keep_alive_max_count(static_cast<std::size_t>(std::max(1, _options.keepAliveMaxRequests)));
    // Headers and body leave in separate writes; without this a kept-alive connection waits for
    // the client's delayed acknowledgement before each answer's body.
    _server->set_tcp_nodelay(true);
    const auto workers = static_cast<std::size_t>(std::max(1, _options.workers));
    // The library calls this when it starts listening and owns the pool it gets. The worker count
    // is captured by value because the local variable is gone by then.
    _server->new_task_queue = [workers] { return new ConnectionPool(workers); };
    for (const std::string& endpoint : Endpoints()) {
        _server->Post("/" + endpoint, [this, endpoint](const httplib::Request& req, httplib::Response& res,
                                                       const httplib::ContentReader& read) {
            std::string body;
            bool tooLarge = false;
            const bool complete = read([&](const char* data, std::size_t length) {
                // A chunked body announces no length, so the bytes are counted as they arrive. The
                // test precedes the append, which keeps the body within the limit: with a limit of
                // 1000 and 900 bytes held, a piece of 200 ends the reading.
                if (body.size() + length > _options.maxBodyBytes) {
                    tooLarge = true;
                    return false;
                }
                body.append(data, length);
                return true;
            });
            // The flag covers a body that outgrew the limit while being read, and the status
            // covers one the library refused by its announced length. This has to come before the
            // check of complete, because stopping the read also makes that false and would turn
            // the answer into a 400.
            if (tooLarge || res.status == 413) {
                res.status = 413;
                // Part of the body may still be unread, and on a reused connection those bytes
                // could be taken for the start of the next request.
                res.set_header("Connection", "close");
                res.set_content(ErrorBody(InvalidRequest, "the request body is too large"),
                                "application/json");
                return;
            }
            if (!complete) {
                res.status = 400;
                res.set_header("Connection", "close");
                res.set_content(ErrorBody(InvalidRequest, "the request body could not be read"),
                                "application/json");
                return;
            }
            Handle(endpoint, req, res, body);
        });
    }
    // Answers from the state of the database, with 503 when the ping fails. It does not go through
    // Handle, so injected faults and the request log leave it alone, but the rate limit still
    // applies.
    _server->Get("/health", [this](const httplib::Request&, httplib::Response& res) {
        std::string why;
        const bool up = _store->Ping(why);
        engine::Json body = engine::Json::object();
        body["status"] = up ? "ok" : "database unreachable";
        res.status = up ? 200 : 503;
        res.set_content(engine::DumpJson(body), "application/json");
    });
    // Runs before routing and before the body is read, so a refused request costs little. The
    // start time is set first so that refused requests also get a correct duration in the access
    // log.
    _server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        RequestStart() = std::chrono::steady_clock::now();
        if (Admit(req.remote_addr))
            return httplib::Server::HandlerResponse::Unhandled;
        res.status = 429;
        res.set_content(ErrorBody(InvalidRequest, "too many requests from this address"), "application/json");
        return httplib::Server::HandlerResponse::Handled;
    });
    if (_options.accessLog) {
        _server->set_logger([](const httplib::Request& req, const httplib::Response& res) {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - RequestStart())
                    .count();
            // The path only: a query string or a body may carry a secret.
            engine::Json line = engine::Json::object();
            line["endpoint"] = req.path;
            line["status"] = res.status;
            // Keeps two decimals: 12.3456 becomes 1234.56, rounds to 1235 and is logged as 12.35.
            line["ms"] = std::round(ms * 100) / 100;
            line["client"] = req.remote_addr;
            // This is the announced length, so a request without the header, such as a chunked
            // one, is logged with 0.
            line["bytesIn"] = std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10);
            line["bytesOut"] = res.body.size();
            engine::Log::Infof("[GmService] access {}", engine::DumpJson(line));
        });
    }
    // The server already exists here, so it has to be dropped on failure; otherwise the next Start
    // would stop at its first check.
    if (!_options.webFolder.empty() && !ServeWebFolder(*_server, _options.webFolder, error)) {
        _server.reset();
        return false;
    }
    _server->set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            // Bodies written by the handlers are kept. Only errors the library raises without one,
            // such as an unknown path, are given the JSON form that clients expect.
            if (!res.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            const std::string message = res.status == 404   ? "unknown endpoint"
                                        : res.status == 413 ? "the request body is too large"
                                                            : "the request could not be served";
            res.set_content(ErrorBody(InvalidRequest, message), "application/json");
            return httplib::Server::HandlerResponse::Handled;
        }));

    // Port 0 lets the system choose a free port. _port then holds the real one, which BaseUrl
    // needs, and -1 marks a failed bind.
    if (_options.port == 0) {
        _port = _server->bind_to_any_port(_options.host);
    } else {
        _port = _server->bind_to_port(_options.host, _options.port) ? _options.port : -1;
    }
    if (_port <= 0) {
        error = fmt::format("cannot listen on {}:{}", _options.host, _options.port);
        _server.reset();
        return false;
    }
    // Cleared before the listener starts, because after an earlier Stop it is still true and
    // Handle would leave every request unprocessed.
    _stopping = false;
    // Binding was done above on the caller's thread, so a port in use is reported through error;
    // only the blocking accept loop runs here.
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // Waits up to five seconds for the listener, so that Running normally holds as soon as Start
    // returns.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    engine::Log::Infof("[GmService] Listening on {}", BaseUrl());
    return true;
}

// The order matters. Delayed requests are woken first, since the join has to wait for the workers
// serving them, and the server is destroyed only after its thread has ended. Calling it again, or
// before Start, does nothing.
void GmService::Stop() {
    if (!_server)
        return;
    {
        // The lock is needed even though the flag can be read without it. A thread in Delay could
        // otherwise test the flag just before it changes, miss the notification and sleep for its
        // full time.
        std::lock_guard lock(_stopMutex);
        _stopping = true;
    }
    _stopSignal.notify_all();
    _server->stop();
    if (_thread.joinable())
        _thread.join();
    _server.reset();
}

bool GmService::Running() const {
    return _server && _server->is_running();
}

std::string GmService::BaseUrl() const {
    std::string host = _options.host;
    if (host.find(':') != std::string::npos)
        host = "[" + host + "]";
    return fmt::format("{}://{}:{}", _tls ? "https" : "http", host, _port);
}

// Returns a copy, so the caller can go through it while the workers keep adding and dropping
// entries.
std::vector<ReceivedRequest> GmService::Requests() const {
    std::lock_guard lock(_requestsMutex);
    return {_requests.begin(), _requests.end()};
}

// Counts only the entries still in the log. Those dropped to keep its size down, or never stored
// because logging is off, are not included.
std::size_t GmService::RequestCount(const std::string& endpoint) const {
    std::lock_guard lock(_requestsMutex);
    return static_cast<std::size_t>(
        std::count_if(_requests.begin(), _requests.end(),
                      [&](const ReceivedRequest& r) { return r.endpoint == endpoint; }));
}

void GmService::ClearRequests() {
    std::lock_guard lock(_requestsMutex);
    _requests.clear();
    // Must change together with the list, or Log would go on dropping entries for bytes that are
    // no longer held.
    _requestBytes = 0;
}

void GmService::Log(const ReceivedRequest& request) {
    if (_options.requestLogBytes == 0)
        return;
    const std::size_t bytes = request.LogBytes();
    std::lock_guard lock(_requestsMutex);
    _requests.push_back(request);
    _requestBytes += bytes;
    // Drops the oldest entries until the log fits. With a limit of 1000 and entries of 400 and
    // 500, adding 300 makes 1200, so the 400 goes and 800 remain. A request larger than the whole
    // limit pushes out everything, itself included.
    while (_requestBytes > _options.requestLogBytes && !_requests.empty()) {
        _requestBytes -= _requests.front().LogBytes();
        _requests.pop_front();
    }
}

// A token bucket per address: each request takes one token, and tokens return at the configured
// rate up to the burst size. With rate 2 and burst 5, five requests pass at once, the sixth is
// refused, and half a second later one more passes. A rate of zero or less turns the limit off.
bool GmService::Admit(const std::string& address) {
    if (_options.rateLimitPerSecond <= 0)
        return true;
    // A bucket that holds less than one token could never admit a request, so the burst is at
    // least 1.
    const double burst = std::max(1.0, _options.rateLimitBurst);
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(_rateMutex);
    // The sweep visits all buckets, so it runs only once there are many. At rate 2 and burst 5 a
    // bucket is full again after 2.5 seconds, and removing it changes nothing because a new one
    // also starts full.
    if (_buckets.size() > 10000) {
        // Addresses quiet long enough to have refilled their bucket hold nothing worth keeping.
        const auto refilled = std::chrono::duration<double>(burst / _options.rateLimitPerSecond);
        for (auto it = _buckets.begin(); it != _buckets.end();)
            it = now - it->second.updated > refilled ? _buckets.erase(it) : std::next(it);
    }
    auto [found, fresh] = _buckets.try_emplace(address, Bucket{burst, now});
    Bucket& bucket = found->second;
    if (!fresh) {
        const double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
        bucket.tokens = std::min(burst, bucket.tokens + elapsed * _options.rateLimitPerSecond);
        // Moved forward on refused requests too. The elapsed time has just been turned into
        // tokens, fractions included, and would be counted twice otherwise.
        bucket.updated = now;
    }
    if (bucket.tokens < 1.0)
        return false;
    bucket.tokens -= 1.0;
    return true;
}

void GmService::Delay(int milliseconds) {
    if (milliseconds <= 0)
        return;
    std::unique_lock lock(_stopMutex);
    // Waiting releases the mutex, so several requests can be delayed at once. The wait ends early
    // when Stop sets the flag, and at once if it is already set.
    _stopSignal.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return _stopping.load(); });
}

void GmService::Handle(const std::string& endpoint, const httplib::Request& req, httplib::Response& res,
                       const std::string& body) {
    ReceivedRequest request;
    request.endpoint = endpoint;
    request.contentType = req.get_header_value("Content-Type");
    request.transferEncoding = req.get_header_value("Transfer-Encoding");
    request.hadExpect = req.has_header("Expect");
    const bool isForm = IsFormContentType(request.contentType);
    if (isForm)
        request.fields = ParseForm(body);
    // Logged before faults and validation, so requests that are then dropped, refused or not
    // form-encoded can still be seen through Requests.
    Log(request);

    // Taking the fault uses up one of its counts, even if the request would have been refused
    // anyway.
    const std::optional<Fault> fault = _faults.Take(endpoint);
    if (fault)
        Delay(fault->delayMs);
    // Checked after the delay, since Stop may have cut it short. Leaving here keeps a service that
    // is shutting down from starting new database work.
    if (_stopping)
        return;
    if (fault && fault->kind == FaultKind::Drop) {
        // Announce a body and never send it: the client sees the connection close mid-answer.
        res.set_content_provider(64, "application/json",
                                 [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return;
    }
    // This and the other faults that return before Dispatch leave the database untouched, so a
    // client's retry is the first time its data is stored.
    if (fault && fault->kind == FaultKind::Status) {
        res.status = fault->status;
        res.set_content(ErrorBody(StorageFailed, "fault injected"), "application/json");
        return;
    }
    if (fault && fault->kind == FaultKind::Malformed) {
        res.set_content("<html>this is not JSON", "text/html");
        return;
    }
    if (fault && fault->kind == FaultKind::ReturnCode) {
        engine::Json body = engine::Json::object();
        body["ServerReturnCode"] = fault->returnCode;
        res.set_content(engine::DumpJson(body), "application/json");
        return;
    }
    Answer answer;
    if (!isForm) {
        answer = {400, ErrorBody(InvalidRequest, "the body must be application/x-www-form-urlencoded")};
    } else {
        answer = Dispatch(endpoint, request);
    }
    // Here the request has been carried out in full and only the answer is cut, 41 bytes to 20 for
    // example. A client that retries therefore sends data that is already stored.
    if (fault && fault->kind == FaultKind::Truncated)
        answer.body.resize(answer.body.size() / 2);
    res.status = answer.status;
    res.set_content(answer.body, "application/json");
}

// Checks run from general to specific: common fields, game and secret, player, then the endpoint's
// own fields. Whether a player exists is thus told only to a caller with the right secret. The
// handlers rely on these checks and do not repeat them.
GmService::Answer GmService::Dispatch(const std::string& endpoint, const ReceivedRequest& request) {
    const auto spec = Specs().find(endpoint);
    if (spec == Specs().end())
        return {404, ErrorBody(InvalidRequest, "unknown endpoint")};
    for (const char* common : {"clientApiVersion", "secretKey", "gameId"}) {
        if (!request.HasField(common))
            return {400, ErrorBody(InvalidRequest, fmt::format("missing field \"{}\"", common))};
    }
    std::int32_t gameId = 0;
    if (!ParseInt(request.Field("gameId"), gameId))
        return {400, ErrorBody(InvalidRequest, "\"gameId\" must be an integer")};
    GameEntry game;
    {
        std::lock_guard lock(_configMutex);
        const auto found = _config.games.find(gameId);
        // An unknown game and a wrong secret get the same answer, so the caller cannot tell which
        // of the two was wrong.
        if (found == _config.games.end() || !SameSecret(found->second.secretKey, request.Field("secretKey")))
            return {200, ErrorBody(NotAuthorised, "unknown game or wrong secret key")};
        // Copied under the lock, so SetConfig can replace the configuration while this request
        // goes on with the values it started with.
        game = found->second;
    }
    if (spec->second.needsPlayer) {
        std::int64_t playerId = 0;
        if (!ParseInt(request.Field("playerId"), playerId) || playerId <= 0)
            return {400, ErrorBody(InvalidRequest, "\"playerId\" must be a positive integer")};
        if (!_database.FindPlayer(gameId, playerId))
            return {200, ErrorBody(UnknownPlayer, "unknown player")};
    }
    for (const std::string& field : spec->second.required) {
        if (!request.HasField(field))
            return {400, ErrorBody(InvalidRequest, fmt::format("missing field \"{}\"", field))};
    }
    if (endpoint == "initialize")
        return Initialize(game, request);
    if (endpoint == "updatePlayerProgress")
        return UpdatePlayerProgress(game, request);
    return Report(game, endpoint, request);
}

GmService::Answer GmService::Initialize(const GameEntry& game, const ReceivedRequest& request) {
    const std::string deviceId = request.Field("deviceId");
    if (deviceId.empty() || deviceId.size() > 256)
        return {400, ErrorBody(InvalidRequest, "\"deviceId\" must be 1 to 256 characters")};
    // Read once, so the time given to the database and the serverTime in the answer are the same.
    const std::int64_t now = Now();
    const auto player =
        _database.FindOrCreatePlayer(game.gameId, deviceId, game.abTestId, game.abTestGroups, now);
    if (!player)
        return {500, ErrorBody(StorageFailed, "the player could not be stored")};
    if (request.HasField("advertiserId"))
        _database.SetAdvertiserId(player->playerId, request.Field("advertiserId"));

    engine::Json body = engine::Json::object();
    body["ServerReturnCode"] = Success;
    body["playerId"] = player->playerId;
    // An abTestId of 0 means the player is in no test; both members are then left out rather than
    // sent as zeros.
    if (player->abTestId != 0) {
        body["abTestId"] = player->abTestId;
        body["abTestGroup"] = player->abTestGroup;
    }
    // This setting and those below appear only when configured, so the client can tell a missing
    // setting from an empty one.
    if (game.gameSettingsText)
        body["gameSettings"] = *game.gameSettingsText;
    if (game.settingsText)
        body["settings"] = *game.settingsText;
    if (game.qualitySetting)
        body["qualitySetting"] = *game.qualitySetting;
    if (game.sendServerTime)
        body["serverTime"] = now;
    return {200, engine::DumpJson(body)};
}

GmService::Answer GmService::UpdatePlayerProgress(const GameEntry& game, const ReceivedRequest& request) {
    std::int64_t playerId = 0;
    // The result can be ignored because Dispatch has already refused requests whose playerId is
    // not a positive integer.
    ParseInt(request.Field("playerId"), playerId);
    const auto steps = engine::ParseJson(request.Field("progress"));
    if (!steps || !steps->is_array())
        return {400, ErrorBody(InvalidRequest, "\"progress\" must be a JSON array of steps")};
    // All steps are checked and collected before anything is stored, so one bad step refuses the
    // whole list and none of its earlier steps are kept.
    std::vector<ProgressRecord> records;
    for (const engine::Json& step : *steps) {
        const engine::Json* name = engine::JsonFind(step, "stepName");
        if (name == nullptr || !name->is_string() || !step.contains("stepCount") ||
            !step.contains("stepDuration") || !step.contains("status")) {
            return {
                400,
                ErrorBody(InvalidRequest,
                          "every step needs \"stepName\", \"stepCount\", \"stepDuration\" and \"status\"")};
        }
        records.push_back(
            ProgressRecord{playerId, name->get<std::string>(), engine::JsonGetInt(step, "stepCount"),
                           engine::JsonGetInt(step, "stepDuration"), engine::JsonGetInt(step, "status")});
    }
    if (!_database.AddProgress(records, Now()))
        return {500, ErrorBody(StorageFailed, "the progress could not be stored")};
    (void)game;
    engine::Json body = engine::Json::object();
    body["ServerReturnCode"] = Success;
    body["stored"] = records.size();
    return {200, engine::DumpJson(body)};
}

// Handles every endpoint without a method of its own. Some first update player attributes or
// session records; all of them end by storing the received fields as one report.
GmService::Answer GmService::Report(const GameEntry& game, const std::string& endpoint,
                                    const ReceivedRequest& request) {
    std::int64_t playerId = 0;
    // Endpoints that need no player may leave the field out, and the report is then stored with
    // player 0.
    ParseInt(request.Field("playerId"), playerId);
    engine::Json fields = engine::Json::object();
    // The secret key is kept out of the stored report. If a name is repeated, the last value is
    // stored, whereas Field returns the first.
    for (const auto& [name, value] : request.fields) {
        if (name != "secretKey")
            fields[name] = value;
    }
    if (endpoint == "updatePlayerAbTestAttributes") {
        std::int32_t id = 0;
        std::int32_t group = 0;
        if (!ParseInt(request.Field("abTestId"), id) || !ParseInt(request.Field("abTestGroup"), group))
            return {400, ErrorBody(InvalidRequest, "\"abTestId\" and \"abTestGroup\" must be integers")};
        _database.SetAbTest(playerId, id, group);
    }
    if (endpoint == "updatePlayerAdvertiserId")
        _database.SetAdvertiserId(playerId, request.Field("advertiserId"));
    if (endpoint == "updateSessionData" || endpoint == "updateSessionDataSuccess") {
        std::string error;
        const SessionRecords::Result stored =
            endpoint == "updateSessionData"
                ? _sessions.AddSessionData(game.gameId, playerId, request.Field("sessionData"), Now(), error)
                : _sessions.Confirm(game.gameId, request.Field("keys"), Now(), error);
        // Data the client must correct gives 400 and a storage failure gives 500. In both cases
        // the method returns before the report is added.
        if (stored == SessionRecords::Result::Invalid)
            return {400, ErrorBody(InvalidRequest, error)};
        if (stored == SessionRecords::Result::Failed)
            return {500, ErrorBody(StorageFailed, "the sessions could not be stored: " + error)};
    }
    engine::Json body = engine::Json::object();
    body["ServerReturnCode"] = Success;
    if (endpoint == "updatePlayerAppsFlyerAttributes") {
        // The attribution the service derives from the conversion data: each member only when the
        // data names it.
        const auto conversion = engine::ParseJson(request.Field("conversionData"));
        if (!conversion || !conversion->is_object())
            return {400, ErrorBody(InvalidRequest, "\"conversionData\" must be a JSON object")};
        // Only text values are taken over: {"media_source": "x", "campaign": 5} yields refSource
        // alone.
        for (const auto& [member, source] :
             {std::pair{"refSource", "media_source"}, std::pair{"refCampaign", "campaign"},
              std::pair{"refAdGroup", "adgroup"}, std::pair{"refCreative", "af_ad"}}) {
            if (const engine::Json* value = engine::JsonFind(*conversion, source);
                value && value->is_string())
                body[member] = *value;
        }
    }
    // A receipt stands for one purchase: the same one reported again is stored once.
    const std::string key = endpoint == "payment" ? request.Field("receipt") : std::string();
    // Comes last, so a request refused with 400 leaves no report behind. Attributes and sessions
    // handled above are separate calls, already made by the time this one fails.
    if (!_database.AddReport(ReportRecord{game.gameId, endpoint, playerId, engine::DumpJson(fields), key},
                             Now()))
        return {500, ErrorBody(StorageFailed, "the report could not be stored")};
    return {200, engine::DumpJson(body)};
}

}  // namespace gmservice
