// The local game-management service's request handling, in-process: the service answers on
// loopback in this process, and each input becomes one request to it, either a form post to one of
// its endpoints with chosen and mutated fields (and the right game and key at times, to get past
// the checks) or raw bytes. Whatever arrives, the service keeps answering: a crash, a hang or a
// dropped connection is a finding.

#include <fuzzer/FuzzedDataProvider.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "gm/service/GmService.h"
#include "gm/service/ServiceConfig.h"

namespace {

constexpr const char* Secret = "fuzz-secret";

// Never destroyed: it answers until the process ends.
std::unique_ptr<gmservice::GmService>& Service() {
    static auto* service = new std::unique_ptr<gmservice::GmService>;
    return *service;
}

std::string Encode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Sends `request` and reads until the service closes; the answer, empty when nothing came back.
// Whether `answer` holds a whole HTTP answer with its body, so reading can stop even where the
// service keeps the connection open.
bool Complete(const std::string& answer) {
    const std::size_t end = answer.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    std::string head = answer.substr(0, end);
    for (char& c : head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t length = head.find("\r\ncontent-length:");
    if (length == std::string::npos)
        return false;
    const std::size_t body = std::strtoull(head.c_str() + length + 17, nullptr, 10);
    return answer.size() >= end + 4 + body;
}

// A raw request is half-closed once sent, so the service sees its end at once instead of waiting
// for more bytes that never come.
std::string Exchange(const std::string& request, bool halfClose) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return "no socket";
    // Far beyond any answer's time even on a loaded machine; libFuzzer's own limit is longer still.
    timeval timeout{45, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // Acknowledged at once, so the service's header and body writes are not held back a delayed
    // acknowledgement each.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(Service()->Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::size_t sent = 0;
        while (sent < request.size()) {
            const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        if (halfClose)
            ::shutdown(fd, SHUT_WR);
        char buffer[4096];
        ssize_t n = 0;
        // libFuzzer's timer signal interrupts a waiting call now and then; that is no answer yet.
        while (!Complete(answer) &&
               ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0 || (n < 0 && errno == EINTR)))
            if (n > 0)
                answer.append(buffer, static_cast<std::size_t>(n));
        if (n < 0 && answer.empty())
            answer = "timed out: " + std::string(std::strerror(errno));
    } else {
        answer = "no connection";
    }
    ::close(fd);
    return answer;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetTerminalEnabled(false);
    gmservice::ServiceConfig config;
    std::string error;
    const std::string text = std::string(R"({"games": [{"gameId": 7, "secretKey": ")") + Secret +
                             R"(", "gameSettings": {"minClientVersion": 1.0}, "settings": {"a": "1"},
                             "abTest": {"id": 3, "groups": 2}}]})";
    if (!gmservice::ServiceConfig::FromText(text, config, error))
        __builtin_trap();
    Service() = std::make_unique<gmservice::GmService>(gmservice::ServiceOptions{}, std::move(config));
    if (!Service()->Start(error))
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::string request;
    const bool raw = input.ConsumeBool();
    if (raw) {
        request = input.ConsumeRemainingBytesAsString();
    } else {
        const auto& endpoints = gmservice::GmService::Endpoints();
        const std::string endpoint =
            input.ConsumeBool()
                ? endpoints[input.ConsumeIntegralInRange<std::size_t>(0, endpoints.size() - 1)]
                : input.ConsumeRandomLengthString(16);
        static const std::vector<std::string> names = {
            "gameId", "secretKey", "playerId",    "deviceId",       "progress",    "sessionData",
            "keys",   "abTestId",  "abTestGroup", "conversionData", "advertiserId"};
        std::string body;
        const auto add = [&body](const std::string& name, const std::string& value) {
            body += (body.empty() ? "" : "&") + Encode(name) + "=" + Encode(value);
        };
        if (input.ConsumeBool()) {
            add("gameId", "7");
            add("secretKey", Secret);
        }
        const int fields = input.ConsumeIntegralInRange<int>(0, 8);
        for (int i = 0; i < fields; ++i) {
            const std::string name =
                input.ConsumeBool() ? names[input.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1)]
                                    : input.ConsumeRandomLengthString(12);
            add(name, input.ConsumeRandomLengthString(512));
        }
        request = "POST /" + endpoint + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                  "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    const std::string answer = Exchange(request, raw);
    // A well-formed post always gets an HTTP answer; raw bytes may be dropped, but the service
    // must still answer the next request.
    if (!raw && answer.rfind("HTTP/1.1 ", 0) != 0 && answer != "no socket") {
        std::fprintf(stderr, "no HTTP answer to:\n%s\n-- got:\n%s\n", request.c_str(), answer.c_str());
        __builtin_trap();
    }
    return 0;
}
