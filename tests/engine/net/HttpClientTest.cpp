/*
 * Drives an HttpClient against a local TestPeer server and checks both sides of an exchange: the
 * response given to the callback and the request the peer recorded. PostForm only queues work and
 * callbacks run from Poll(), so the tests capture locals by reference and pump the client with
 * PollUntil until a value or count shows that the answer came. The peer handles requests on other
 * threads, so its records are read through its locking accessors. A request that gets no usable
 * answer must end with status 0 and a text in error.
 */
#include "engine/net/HttpClient.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/net/TestPeer.h"

namespace engine::net {
namespace {

using namespace std::chrono_literals;
using testing::PollUntil;
using testing::TestPeer;

// The path is joined straight after the port, so it has to start with a slash.
std::string LoopbackUrl(const TestPeer& peer, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(peer.Port()) + path;
}

// Members are destroyed in reverse order, so the client goes first and drops what it still has in
// flight while the peer is still running.
class HttpClientPlain : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test builds a URL from the
    // port of a failed bind.
    void SetUp() override { ASSERT_TRUE(peer.Listening()); }
    TestPeer peer;
    HttpClient client;
};

TEST_F(HttpClientPlain, FieldsAreSentEncodedInOrderWithOrWithoutChunking) {
    // The repeated "zeta" is neither adjacent nor in alphabetical place, so a client that sorted
    // or merged fields by name would produce a different body. The bytes c3 a9 are one UTF-8
    // character and must come out as %C3%A9.
    const FormFields fields = {{"zeta", "a b&c=d+\xc3\xa9"}, {"alpha", "2"}, {"mid", ""}, {"zeta", "again"}};
    // A space becomes %20 and a literal plus becomes %2B, because a form decoder reads a bare plus
    // as a space.
    const std::string expectedBody = "zeta=a%20b%26c%3Dd%2B%C3%A9&alpha=2&mid=&zeta=again";
    for (const bool noChunked : {true, false}) {
        SCOPED_TRACE(noChunked ? "content length" : "chunked");
        std::optional<HttpResponse> answer;
        RequestOptions options;
        options.noChunked = noChunked;
        options.timeoutSeconds = 10;
        client.PostForm(LoopbackUrl(peer, "/echo"), fields, options,
                        [&](const HttpResponse& response) { answer = response; });
        EXPECT_FALSE(answer.has_value()) << "callbacks run only inside Poll()";
        EXPECT_EQ(client.Pending(), 1u);
        ASSERT_TRUE(PollUntil(client, [&] { return answer.has_value(); }));
        EXPECT_EQ(client.Pending(), 0u);
        EXPECT_TRUE(answer->ok()) << answer->error;
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body, "echo:" + expectedBody);

        // The peer records a request before answering it, so once the answer is here the last
        // entry belongs to this round. Requests() returns a copy, and the element is copied out
        // before that temporary dies.
        const auto received = peer.Requests().back();
        EXPECT_EQ(received.body, expectedBody);
        EXPECT_EQ(received.contentType, "application/x-www-form-urlencoded");
        EXPECT_FALSE(received.hasExpect);
        // A body is framed either by its length or by chunks, so exactly one of the two headers
        // may be present in each round.
        if (noChunked) {
            EXPECT_EQ(received.contentLength, std::to_string(expectedBody.size()));
            EXPECT_EQ(received.transferEncoding, "");
        } else {
            EXPECT_EQ(received.transferEncoding, "chunked");
            EXPECT_EQ(received.contentLength, "");
        }
        // The server's form decoder reads the original values back.
        ASSERT_EQ(received.params.size(), 4u);
        // The decoded parameters need not keep the order of the wire, so the pair is searched for
        // instead of being indexed.
        EXPECT_EQ(std::count(received.params.begin(), received.params.end(),
                             std::pair<std::string, std::string>{"zeta", "a b&c=d+\xc3\xa9"}),
                  1);
    }
}

TEST_F(HttpClientPlain, StatusAndBodyAreDeliveredAndCallbacksMayPostAgain) {
    std::vector<HttpResponse> answers;
    // The second request is posted while Poll() is still running the first callback. The inner
    // lambda's reference binds to the test's own vector, so it stays valid after the outer
    // callback is gone.
    client.PostForm(LoopbackUrl(peer, "/status/404"), {{"a", "1"}}, {}, [&](const HttpResponse& first) {
        answers.push_back(first);
        client.PostForm(LoopbackUrl(peer, "/status/201"), {}, {},
                        [&](const HttpResponse& second) { answers.push_back(second); });
    });
    ASSERT_TRUE(PollUntil(client, [&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[0].status, 404);
    EXPECT_EQ(answers[0].body, "status body 404");
    // A 404 is a delivered answer and not a transport failure: error stays empty although ok() is
    // false.
    EXPECT_EQ(answers[0].error, "");
    EXPECT_FALSE(answers[0].ok());
    EXPECT_EQ(answers[1].status, 201);
    EXPECT_TRUE(answers[1].ok());
}

TEST_F(HttpClientPlain, TimeoutFailsTheRequestWithAnError) {
    std::optional<HttpResponse> answer;
    RequestOptions options;
    options.timeoutSeconds = 0.3;
    const auto started = std::chrono::steady_clock::now();
    client.PostForm(LoopbackUrl(peer, "/slow"), {}, options, [&](const HttpResponse& r) { answer = r; });
    // The "/slow" handler holds its answer for up to 5 s. Waiting only 4 s means that a client
    // which ignored its 0.3 s timeout would fail here and not pass on the late answer.
    ASSERT_TRUE(PollUntil(
        client, [&] { return answer.has_value(); }, 4s));
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(answer->status, 0);
    EXPECT_NE(answer->error.find("timed out"), std::string::npos) << answer->error;
    EXPECT_FALSE(answer->ok());
    // The lower bound leaves 50 ms of slack under the 300 ms timeout; the upper one leaves room
    // for a busy machine.
    EXPECT_GE(took, 250ms);
    EXPECT_LT(took, 3s);
}

TEST_F(HttpClientPlain, AnswerLargerThanTheLimitFails) {
    std::optional<HttpResponse> answer;
    RequestOptions options;
    // "/big" answers with 4096 bytes, well over this limit. The part already received must not be
    // handed out, so the body is expected to be empty.
    options.maxResponseBytes = 100;
    client.PostForm(LoopbackUrl(peer, "/big"), {}, options, [&](const HttpResponse& r) { answer = r; });
    ASSERT_TRUE(PollUntil(client, [&] { return answer.has_value(); }));
    EXPECT_EQ(answer->status, 0);
    EXPECT_EQ(answer->body, "");
    EXPECT_NE(answer->error.find("larger than 100 bytes"), std::string::npos) << answer->error;
}

TEST(HttpClient, NobodyListeningFailsAsATransportError) {
    int port;
    {
        // Its destructor at the end of this block stops the server and joins the thread, so the
        // port has to be read inside the block.
        TestPeer closed;  // a port that was free a moment ago and is closed again
        port = closed.Port();
    }
    HttpClient client;
    std::optional<HttpResponse> answer;
    client.PostForm("http://127.0.0.1:" + std::to_string(port) + "/echo", {}, {},
                    [&](const HttpResponse& r) { answer = r; });
    ASSERT_TRUE(PollUntil(client, [&] { return answer.has_value(); }));
    EXPECT_EQ(answer->status, 0);
    EXPECT_FALSE(answer->error.empty());
    EXPECT_FALSE(answer->ok());
}

// A non-loopback address of this machine, so a wrongly sent request would really reach the peer.
std::optional<std::string> NonLoopbackAddress() {
    // getifaddrs allocates the list. The loop ends through its condition once an address is found,
    // not through a return, so that freeifaddrs is still reached.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return std::nullopt;
    std::optional<std::string> found;
    for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, which must be ruled out before the
        // family is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if ((ntohl(address->sin_addr.s_addr) >> 24) == 127)
            continue;
        char text[INET_ADDRSTRLEN];
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            found = text;
    }
    freeifaddrs(list);
    return found;
}

TEST(HttpClient, PlainHttpToANonLoopbackHostIsRefusedWithoutBeingSent) {
    // Listening on all IPv4 interfaces lets a request to this machine's non-loopback address
    // arrive, so a zero request count means something.
    TestPeer peer("0.0.0.0");
    ASSERT_TRUE(peer.Listening());
    // The fallback lies in a range reserved for documentation; the refusal can still be checked
    // with it, but not the counter-check at the end.
    const std::string address = NonLoopbackAddress().value_or("192.0.2.1");
    HttpClient client;
    std::vector<HttpResponse> answers;
    for (const std::string& url : {"http://" + address + ":" + std::to_string(peer.Port()) + "/echo",
                                   "HTTP://" + address + ":" + std::to_string(peer.Port()) + "/echo",
                                   std::string("http://game.example.test/echo")}) {
        client.PostForm(url, {{"secretKey", "s"}}, {}, [&](const HttpResponse& r) { answers.push_back(r); });
    }
    // A refused request counts as pending and is not answered from inside PostForm, so callers see
    // the same order of events as for a real one.
    EXPECT_EQ(client.Pending(), 3u);
    EXPECT_TRUE(answers.empty());
    client.Poll();
    ASSERT_EQ(answers.size(), 3u) << "a refusal is answered on the very next Poll()";
    for (const HttpResponse& answer : answers) {
        EXPECT_EQ(answer.status, 0);
        EXPECT_NE(answer.error.find("plain http is only allowed for loopback"), std::string::npos)
            << answer.error;
    }
    // Give a wrongly sent request time to arrive.
    PollUntil(
        client, [] { return false; }, 300ms);
    EXPECT_EQ(peer.RequestCount(), 0u);

    // Counter-check: a direct post raises the count from 0 to 1, which shows that the zero above
    // came from the refusal and not from an unreachable address.
    if (NonLoopbackAddress()) {
        // The address is reachable: a client without the rule gets through.
        httplib::Client direct(address, peer.Port());
        ASSERT_TRUE(direct.Post("/echo", "a=1", "application/x-www-form-urlencoded"));
        EXPECT_EQ(peer.RequestCount(), 1u);
    }
}

TEST(HttpClient, UnsupportedOrInvalidUrlsAreRefused) {
    HttpClient client;
    std::vector<HttpResponse> answers;
    for (const char* url : {"ftp://127.0.0.1/file", "file:///etc/hostname", "not a url", ""}) {
        client.PostForm(url, {}, {}, [&](const HttpResponse& r) { answers.push_back(r); });
    }
    client.Poll();
    ASSERT_EQ(answers.size(), 4u);
    for (const HttpResponse& answer : answers) {
        EXPECT_EQ(answer.status, 0);
        EXPECT_FALSE(answer.error.empty());
    }
}

// Cancels at three moments: in flight, refused but not yet reported, and from another request's
// callback during the same Poll(). Only the callback of "/a" may run, hence one call in total.
TEST_F(HttpClientPlain, CancelPreventsTheCallback) {
    int calls = 0;
    auto count = [&](const HttpResponse&) { ++calls; };

    // In flight, with the server already holding the request.
    const RequestId inFlight = client.PostForm(LoopbackUrl(peer, "/slow"), {}, {}, count);
    ASSERT_TRUE(PollUntil(client, [&] { return peer.RequestCount() == 1; }));
    EXPECT_TRUE(client.Cancel(inFlight));
    EXPECT_FALSE(client.Cancel(inFlight));
    // Lets the server answer the cancelled request, so the polling below would expose a callback
    // that still fired.
    peer.Release();

    // Refused and waiting for the next Poll().
    const RequestId refused = client.PostForm("http://game.example.test/x", {}, {}, count);
    EXPECT_TRUE(client.Cancel(refused));

    // Finished in the same Poll() as the request whose callback cancels it.
    RequestId second = 0;
    client.PostForm("http://game.example.test/a", {}, {}, [&](const HttpResponse&) {
        ++calls;
        EXPECT_TRUE(client.Cancel(second));
    });
    second = client.PostForm("http://game.example.test/b", {}, {}, count);

    PollUntil(
        client, [] { return false; }, 300ms);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(client.Pending(), 0u);
    // Nothing is pending any more, so an id that matches no request has to give false.
    EXPECT_FALSE(client.Cancel(12345));
}

TEST_F(HttpClientPlain, DestroyingTheClientDropsRequestsInFlight) {
    int calls = 0;
    {
        // The counter lives outside this block, so it outlasts the client and would show a
        // callback run by the destructor.
        HttpClient shortLived;
        shortLived.PostForm(LoopbackUrl(peer, "/slow"), {}, {}, [&](const HttpResponse&) { ++calls; });
        ASSERT_TRUE(PollUntil(shortLived, [&] { return peer.RequestCount() == 1; }));
    }
    peer.Release();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace engine::net
