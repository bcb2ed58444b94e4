// The service's limits as a client meets them: bodies up to the configured size, the form media
// type, connections that are slow or idle, and the bounded record of requests.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include "engine/log/Log.h"
#include "gm/service/LocalService.h"
#include "tests/gm/service/ServiceTestFixture.h"

namespace gmservice {
namespace {

using gmtest::Body;
using gmtest::Common;
using gmtest::With;
// Adds nothing to the shared fixture but a suite name of its own, which the macro below needs to
// run each TEST_P once per backend. Tests that change limits call StartService again and read
// service->Port() afterwards, never before.
class GmServiceLimitsTest : public gmtest::ServiceTest {};
NOMFARE_ON_BOTH_BACKENDS(GmServiceLimitsTest);

// A plain TCP connection to the service on loopback.
class RawConnection {
public:
    // Connects at once; a failed connect closes the socket and leaves -1, so callers must check
    // Ok() before sending. Port and address go through htons and htonl because sockaddr_in holds
    // them in network byte order.
    explicit RawConnection(int port) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(_fd);
            _fd = -1;
        }
    }
    ~RawConnection() {
        if (_fd >= 0)
            ::close(_fd);
    }
    // A copy would close the same descriptor twice. Deleting these also leaves the class without a
    // move, which is why the slow-client test keeps its connections behind unique_ptr.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Ok() const { return _fd >= 0; }
    // True only if the kernel took the whole text in one call; a partial send counts as failure.
    // MSG_NOSIGNAL makes writing to a closed connection return an error, where SIGPIPE would end
    // the whole test process.
    bool Send(const std::string& text) {
        return ::send(_fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    // True when the service closes the connection within `limit` (everything it sends is read).
    bool ClosedWithin(std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        char buffer[4096];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd waiting{_fd, POLLIN, 0};
            // Waits in slices of 100 ms so that a silent connection still lets the loop look at
            // the deadline again.
            if (::poll(&waiting, 1, 100) <= 0)
                continue;
            const ssize_t got = ::recv(_fd, buffer, sizeof(buffer), 0);
            // Zero is an orderly close and a negative result an error such as a reset; both count
            // as closed. Data before that is dropped, so an error answer sent ahead of the close
            // does not end the wait.
            if (got <= 0)
                return true;
        }
        return false;
    }

private:
    int _fd = -1;
};

// Builds a JSON array of played levels. Names are padded to three digits and durations start at
// 31, so step 1 is L001 with 31 and step 300 is L300 with 330.
std::string Progress(int steps) {
    std::string progress = "[";
    for (int i = 1; i <= steps; ++i) {
        // Doubled braces are literal braces to fmt. For i = 2 this appends
        // ,{"stepName":"L002","stepCount":1,"stepDuration":32,"status":0} with the comma coming
        // from the first argument.
        progress += fmt::format(R"({}{{"stepName":"L{:03}","stepCount":1,"stepDuration":{},"status":0}})",
                                i > 1 ? "," : "", i, 30 + i);
    }
    return progress + "]";
}

TEST_P(GmServiceLimitsTest, BodiesUpToTheConfiguredLimitAreReadWhole) {
    const std::int64_t player = Initialise("device-long-offline");
    // 300 levels played offline: far beyond a few kilobytes, well within the limit.
    const std::string progress = Progress(300);
    // Guards the second half of the test, which sends this same text to a service limited to 16
    // KiB. The 300 steps come to 19,132 characters against 16,384, so a shorter Progress would
    // make the refusals below meaningless.
    ASSERT_GT(progress.size(), 16u * 1024);
    const auto answer = Post("updatePlayerProgress",
                             With(Common(), {{"playerId", std::to_string(player)}, {"progress", progress}}));
    EXPECT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(engine::JsonGetInt(Body(answer), "ServerReturnCode", -1), Success) << answer.body;
    const auto rows = service->Database().Progress(player);
    // The row count together with the last name shows that the tail of the body arrived, not just
    // a prefix that happened to parse.
    ASSERT_EQ(rows.size(), 300u);
    EXPECT_EQ(rows.back().stepName, "L300");

    // Past the limit, announced or not, the answer is 413 and nothing is stored.
    ServiceOptions small;
    small.maxBodyBytes = 16 * 1024;
    StartService(small);
    // A separate player, so that the empty progress checked at the end cannot be mixed up with the
    // 300 rows stored above.
    const std::int64_t other = Initialise("device-over");
    const auto refused = Post("updatePlayerProgress",
                              With(Common(), {{"playerId", std::to_string(other)}, {"progress", progress}}));
    EXPECT_EQ(refused.status, 413);
    EXPECT_EQ(engine::JsonGetInt(Body(refused), "ServerReturnCode", -1), InvalidRequest) << refused.body;
    // A content provider without a length makes httplib send the body chunked, with no
    // Content-Length. The service cannot refuse it from the headers and has to count the bytes as
    // they come.
    httplib::Client chunked("127.0.0.1", service->Port());
    std::size_t offset = 0;
    const std::string body =
        "clientApiVersion=1.2&secretKey=test-secret-1001&gameId=1001&playerId=" + std::to_string(other) +
        "&progress=" + progress;
    const auto streamed = chunked.Post(
        "/updatePlayerProgress",
        [&](std::size_t, httplib::DataSink& sink) {
            // Four full pieces make exactly 16,384 bytes, which is still the limit; the fifth,
            // shorter one passes it. The template argument is needed because 4096 is an int and
            // the other operand a size_t.
            const std::size_t n = std::min<std::size_t>(4096, body.size() - offset);
            sink.write(body.data() + offset, n);
            offset += n;
            // Without done() httplib would go on asking the provider for more data after the last
            // piece.
            if (offset == body.size())
                sink.done();
            return true;
        },
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(streamed);
    EXPECT_EQ(streamed->status, 413);
    EXPECT_TRUE(service->Database().Progress(other).empty());
}

TEST_P(GmServiceLimitsTest, OnlyTheFormMediaTypeIsReadAsAForm) {
    const std::string body = "clientApiVersion=1.2&secretKey=test-secret-1001&gameId=1001&deviceId=d-type";
    // Letter case and parameters after the semicolon must not matter, while the type itself has to
    // match whole: neither a longer name with the same start nor the form type placed in a
    // parameter counts.
    const std::vector<std::pair<std::string, int>> cases = {
        {"application/x-www-form-urlencoded", 200},
        {"Application/X-WWW-Form-URLEncoded", 200},
        {"application/x-www-form-urlencoded; charset=UTF-8", 200},
        {"application/x-www-form-urlencoded ;charset=utf-8", 200},
        {"application/x-www-form-urlencoded-but-not-really", 400},
        {"application/x-www-form-urlencodedx; charset=utf-8", 400},
        {"application/json", 400},
        {"text/plain; application/x-www-form-urlencoded", 400},
    };
    httplib::Client client("127.0.0.1", service->Port());
    for (const auto& [type, status] : cases) {
        SCOPED_TRACE(type);
        // The body is the same in each case and is accepted with 200 for the form types, so a 400
        // can come only from the media type.
        const auto answer = client.Post("/initialize", body, type.c_str());
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, status) << answer->body;
        // Holds the helper to the same verdict as the running service, so the two cannot drift
        // apart.
        EXPECT_EQ(IsFormContentType(type), status == 200);
    }
}

TEST_P(GmServiceLimitsTest, ANormalClientIsServedWhileSlowClientsHoldConnections) {
    // More slow clients than a worker per core would allow, each sending a request one header
    // byte at a time, far slower than any real client but never slow enough to time out.
    const int slowClients = static_cast<int>(std::max(16u, std::thread::hardware_concurrency() + 2));
    ServiceOptions options;
    // Each slow client can hold one worker, so eight are left over for the normal request: 16 slow
    // clients get 24 workers.
    options.workers = slowClients + 8;
    StartService(options);
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < slowClients; ++i) {
        slow.push_back(std::make_unique<RawConnection>(service->Port()));
        ASSERT_TRUE(slow.back()->Ok());
        // The X-Slow header is left without its line end, so the request stays unfinished however
        // many bytes follow.
        ASSERT_TRUE(slow.back()->Send("POST /initialize HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
    }
    std::atomic<bool> stop{false};
    std::atomic<bool> dripFailed{false};
    // Sends one more header byte on each connection about five times a second. The thread uses
    // `slow` and both flags by reference, so it must be joined before they go out of scope. No
    // ASSERT may stand between here and the join: it would return early and destroy a running
    // thread, which terminates the process.
    std::thread drip([&] {
        while (!stop) {
            for (auto& connection : slow) {
                if (!connection->Send("a"))
                    dripFailed = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    const auto answer = gmtest::PostForm(service->BaseUrl() + "/initialize",
                                         With(Common(), {{"deviceId", "device-patient"}}), 30);
    // Read before the drip is stopped, so it tells whether the slow connections were still held
    // when the answer came. Had the service dropped them, the 200 would say nothing about serving
    // under load.
    const bool slowStillOpen = !dripFailed;
    stop = true;
    drip.join();
    EXPECT_EQ(answer.status, 200) << answer.error;
    EXPECT_GT(engine::JsonGetInt(Body(answer), "playerId"), 0) << answer.body;
    EXPECT_TRUE(slowStillOpen);
}

TEST_P(GmServiceLimitsTest, StalledAndIdleConnectionsAreClosedAndKeepAliveIsBounded) {
    ServiceOptions options;
    options.readTimeoutSeconds = 1;
    options.idleTimeoutSeconds = 1;
    options.keepAliveMaxRequests = 2;
    StartService(options);
    // One connection announces 40 bytes and sends 6 of them, the other sends nothing at all, so
    // the two reach the read timeout and the idle timeout by different ways.
    RawConnection stalled(service->Port());
    RawConnection idle(service->Port());
    ASSERT_TRUE(stalled.Ok() && idle.Ok());
    ASSERT_TRUE(
        stalled.Send("POST /initialize HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 40\r\n\r\nclient"));
    // The timeouts are one second; the far larger bound keeps a loaded machine from failing the
    // test, which asks that the close happens and not how promptly.
    EXPECT_TRUE(stalled.ClosedWithin(std::chrono::seconds(60)));
    EXPECT_TRUE(idle.ClosedWithin(std::chrono::seconds(60)));

    httplib::Client client("127.0.0.1", service->Port());
    // Both requests must share one connection, since the limit of two counts requests per
    // connection.
    client.set_keep_alive(true);
    const std::string body = "clientApiVersion=1.2&secretKey=test-secret-1001&gameId=1001&deviceId=d-kept";
    const auto first = client.Post("/initialize", body, "application/x-www-form-urlencoded");
    const auto second = client.Post("/initialize", body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(first && second);
    // A missing header reads as an empty string, so this accepts an answer that says nothing about
    // the connection. The second answer uses up the allowance and has to announce the close.
    EXPECT_NE(first->get_header_value("Connection"), "close");
    EXPECT_EQ(second->get_header_value("Connection"), "close");
}

TEST_P(GmServiceLimitsTest, TheRequestRecordIsBoundedInBytesAndOffInTheEmbeddedService) {
    ServiceOptions options;
    options.requestLogBytes = 8 * 1024;
    StartService(options);
    // Each device id is 210 characters long, so 40 of them make 8,400 bytes and overrun the 8,192
    // allowed even before the other fields are counted.
    for (int i = 0; i < 40; ++i)
        ASSERT_GT(Initialise(fmt::format("device-{:02}-{}", i, std::string(200, 'x'))), 0);
    const auto kept = service->Requests();
    ASSERT_FALSE(kept.empty());
    EXPECT_LT(kept.size(), 40u);
    std::size_t bytes = 0;
    for (const auto& request : kept)
        bytes += request.LogBytes();
    EXPECT_LE(bytes, options.requestLogBytes);
    // The newest request must be the one that stays: the record makes room by dropping older
    // entries. "device-39" is nine characters, hence the substr.
    EXPECT_EQ(kept.back().Field("deviceId").substr(0, 9), "device-39");

    const auto folder =
        std::filesystem::temp_directory_path() / ("nomfare-gm-limits-" + std::to_string(::getpid()));
    ServiceConfig config;
    std::string error;
    // No record size is given anywhere on this path, so the empty Requests() below shows what the
    // embedded service does by itself, although it has just answered a request.
    ASSERT_TRUE(ConfigForGame(1001, "test-secret-1001", "", "", config, error)) << error;
    auto embedded = StartLocalService(folder, config, error);
    ASSERT_TRUE(embedded) << error;
    const auto answer =
        gmtest::PostForm(embedded->BaseUrl() + "/initialize", With(Common(), {{"deviceId", "device-e"}}));
    EXPECT_EQ(answer.status, 200) << answer.error;
    EXPECT_TRUE(embedded->Requests().empty());
    // The service has to go before its folder does, since its files live there.
    embedded.reset();
    std::filesystem::remove_all(folder);
}

TEST_P(GmServiceLimitsTest, HealthRateLimitsAndOneAccessLineWithoutFormValues) {
    // Added before the service starts and held as shared_ptr, so the test can go on counting lines
    // after the sink is taken off the log.
    auto capture = std::make_shared<engine::CaptureSink>();
    engine::Log::AddSink(capture);
    ServiceOptions options;
    options.accessLog = true;
    // At this rate one request is earned back in 1,000 seconds, so the burst of 3 is all the test
    // gets.
    options.rateLimitPerSecond = 0.001;  // no refill within the test
    options.rateLimitBurst = 3;
    StartService(options);
    httplib::Client client("127.0.0.1", service->Port());
    const auto health = client.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(engine::JsonGetString(engine::ParseJson(health->body).value_or(engine::Json()), "status"),
              "ok");

    const std::string body =
        "clientApiVersion=1.2&secretKey=test-secret-1001&gameId=1001&deviceId=device-secretive";
    // The health check has used one of the three allowed requests, these two posts use the others,
    // and the next post is the fourth and gets 429.
    for (int i = 0; i < 2; ++i) {
        const auto answer = client.Post("/initialize", body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200) << i;
    }
    const auto limited = client.Post("/initialize", body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->status, 429);
    EXPECT_EQ(
        engine::JsonGetInt(engine::ParseJson(limited->body).value_or(engine::Json()), "ServerReturnCode", -1),
        InvalidRequest);

    // A line is written once its answer has left, so they may come in any order: wait for all.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits for the refused request's line and for three /initialize lines, the refused one among
    // them. Running out of time does not fail here; the exact counts below do.
    while ((capture->Count(engine::LogType::Log, R"("status":429)") == 0 ||
            capture->Count(engine::LogType::Log, R"("endpoint":"/initialize")") < 3) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Taken off before the checks so that the counts stand still and later tests do not log into
    // this sink.
    engine::Log::RemoveSink(capture);
    EXPECT_EQ(capture->Count(engine::LogType::Log, R"("endpoint":"/initialize")"), 3u);
    EXPECT_EQ(capture->Count(engine::LogType::Log, R"("endpoint":"/health","status":200,"ms":)"), 1u);
    EXPECT_EQ(capture->Count(engine::LogType::Log, R"("status":429)"), 1u);
    // The secret and the device id were both sent in the form bodies, so finding either in the log
    // would mean that form values leak into it.
    EXPECT_FALSE(capture->Contains("test-secret-1001"));
    EXPECT_FALSE(capture->Contains("device-secretive"));
}

}  // namespace
}  // namespace gmservice
