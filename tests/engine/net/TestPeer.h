#pragma once
// A real HTTP or HTTPS server on a loopback port, run in a background thread for the client tests.
// It records every request it receives so tests can check what went over the wire.

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "engine/net/HttpClient.h"
#include "engine/net/SelfSignedCertificate.h"

namespace engine::net::testing {

struct ReceivedRequest {
    std::string path;
    std::string body;
    std::string contentType;
    std::string contentLength;
    std::string transferEncoding;
    bool hasExpect = false;
    std::vector<std::pair<std::string, std::string>> params;  // as the server decoded them
};

class TestPeer {
public:
    // Plain http when `certFile` is empty, https otherwise. Binds to `host` on a free port.
    explicit TestPeer(const std::string& host = "127.0.0.1", const std::string& certFile = {},
                      const std::string& keyFile = {}) {
        // The server may write an answer to a connection the client has already dropped.
        ::signal(SIGPIPE, SIG_IGN);
        if (certFile.empty()) {
            _server = std::make_unique<httplib::Server>();
        } else {
            _server = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
        }
        _server->Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content("echo:" + req.body, "text/plain");
        });
        _server->Post(R"(/status/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.status = std::stoi(req.matches[1]);
            res.set_content("status body " + std::string(req.matches[1]), "text/plain");
        });
        _server->Post("/big", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content(std::string(4096, 'b'), "text/plain");
        });
        _server->Post("/slow", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            std::unique_lock lock(_mutex);
            _released.wait_for(lock, std::chrono::seconds(5), [this] { return _release; });
            res.set_content("late", "text/plain");
        });
        _port = _server->bind_to_any_port(host);
        _thread = std::thread([this] { _server->listen_after_bind(); });
        // stop() only reaches a server that is already listening; wait for that so the
        // destructor can never be left joining a listener that started after it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (_port > 0 && !_server->is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
    }

    ~TestPeer() {
        Release();
        _server->stop();
        if (_thread.joinable())
            _thread.join();
    }

    int Port() const { return _port; }
    bool Listening() const { return _port > 0; }

    std::vector<ReceivedRequest> Requests() const {
        std::lock_guard lock(_mutex);
        return _requests;
    }
    std::size_t RequestCount() const {
        std::lock_guard lock(_mutex);
        return _requests.size();
    }
    // Lets every waiting "/slow" answer go.
    void Release() {
        {
            std::lock_guard lock(_mutex);
            _release = true;
        }
        _released.notify_all();
    }

private:
    void Record(const httplib::Request& req) {
        ReceivedRequest received;
        received.path = req.path;
        received.body = req.body;
        received.contentType = req.get_header_value("Content-Type");
        received.contentLength = req.get_header_value("Content-Length");
        received.transferEncoding = req.get_header_value("Transfer-Encoding");
        received.hasExpect = req.has_header("Expect");
        for (const auto& [name, value] : req.params)
            received.params.emplace_back(name, value);
        std::lock_guard lock(_mutex);
        _requests.push_back(std::move(received));
    }

    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = -1;
    mutable std::mutex _mutex;
    std::condition_variable _released;
    bool _release = false;
    std::vector<ReceivedRequest> _requests;
};

// Polls until `done` holds or `limit` of real time has passed; loopback peers are real I/O.
template <typename Done>
bool PollUntil(HttpClient& client, Done&& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        client.WaitForActivity(std::chrono::milliseconds(20));
    }
    return done();
}

// Certificate and key written to files in a fresh temporary folder, removed afterwards.
class CertificateFiles {
public:
    CertificateFiles(const std::string& commonName, const std::vector<std::string>& altNames) {
        std::string pattern = (std::filesystem::temp_directory_path() / "nomfare-net-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        _folder = pattern;
        const auto made = MakeSelfSignedCertificate(commonName, altNames);
        if (!made)
            return;
        std::ofstream(CertFile()) << made->certPem;
        std::ofstream(KeyFile()) << made->keyPem;
        _ok = true;
    }
    ~CertificateFiles() {
        std::error_code error;
        if (!_folder.empty())
            std::filesystem::remove_all(_folder, error);
    }
    bool Ok() const { return _ok; }
    std::string CertFile() const { return (_folder / "cert.pem").string(); }
    std::string KeyFile() const { return (_folder / "key.pem").string(); }

private:
    std::filesystem::path _folder;
    bool _ok = false;
};

}  // namespace engine::net::testing
