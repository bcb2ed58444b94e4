/*
 * Runs a private PostgreSQL server for tests from the constructor to the destructor. The
 * constructor finds the binaries, makes a folder, then runs initdb and pg_ctl through the shell;
 * an early return leaves the failed step's text in _reason and _port at 0. That port is the state
 * the rest hangs on: Ok() reports it, Url() embeds it and the destructor stops a server only when
 * it is set. Callers therefore check Ok() before CreateDatabase(). A test can own a cluster of its
 * own or use the one behind Shared().
 */
#pragma once
// A throwaway PostgreSQL cluster for tests: created with initdb in a temporary folder, listening on
// a free loopback port, stopped and removed again at the end. PostgreSQL refuses to run as root,
// so under root the server runs as the "postgres" user (or "nobody" where there is none).
// Unavailable (Ok() false, with the reason) where the PostgreSQL server is not installed.

#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include <fmt/format.h>

namespace gmtest {

class PostgresCluster {
public:
    PostgresCluster() {
        const std::filesystem::path bin = FindBinaries();
        if (bin.empty()) {
            _reason = "the PostgreSQL server (initdb, pg_ctl) is not installed";
            return;
        }
        // The process id and a random number keep the folders of test programs running side by
        // side apart.
        std::random_device random;
        _folder = std::filesystem::temp_directory_path() /
                  fmt::format("nomfare-pg-{}-{:08x}", ::getpid(), random());
        std::filesystem::create_directories(_folder);
        std::string as;
        if (::geteuid() == 0) {
            const passwd* user = ::getpwnam("postgres");
            if (user == nullptr)
                user = ::getpwnam("nobody");
            if (user == nullptr) {
                _reason = "running as root with no unprivileged user for the server";
                return;
            }
            std::error_code ignored;
            // Has to come before initdb: running as the unprivileged user, it creates the data
            // directory inside this folder, and the server later puts its log and Unix socket
            // there.
            if (::chown(_folder.c_str(), user->pw_uid, user->pw_gid) != 0) {
                _reason = "cannot hand the cluster's folder to an unprivileged user";
                return;
            }
            as = fmt::format("runuser -u {} -- ", user->pw_name);
        }
        // The runuser prefix is kept in the command, so the stop in the destructor also runs as
        // the server's user; pg_ctl refuses to run as root.
        _pgCtl = fmt::format("{}{}", as, (bin / "pg_ctl").string());
        const std::string data = (_folder / "data").string();
        // Trust authentication is what lets Url() name the postgres user without a password.
        // Skipping the sync is acceptable because the data never has to survive a crash.
        if (Shell(fmt::format("{}{} -D {} -U postgres --auth=trust -E UTF8 --no-sync > {}/initdb.log 2>&1",
                              as, (bin / "initdb").string(), data, _folder.string())) != 0) {
            _reason = "initdb failed (see " + _folder.string() + "/initdb.log)";
            return;
        }
        // A port taken between choosing it and the server binding it: choose again.
        for (int attempt = 0; attempt < 5 && _port == 0; ++attempt) {
            const int port = FreePort();
            // The socket goes into the cluster's own folder, so the system's socket directory need
            // not be writable. The durability settings are off for speed, as the data is thrown
            // away.
            const std::string options = fmt::format(
                "-p {} -k {} -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off "
                "-c full_page_writes=off -c max_connections=300",
                port, _folder.string());
            // With -w, pg_ctl returns 0 once the server is ready, or fails after 60 seconds, so
            // the port is published for a usable server and ends the loop.
            if (Shell(fmt::format("{} -D {} -o \"{}\" -l {}/server.log -w -t 60 start > /dev/null 2>&1",
                                  _pgCtl, data, options, _folder.string())) == 0) {
                _port = port;
            }
        }
        if (_port == 0)
            _reason = "the PostgreSQL server did not start (see " + _folder.string() + "/server.log)";
    }

    ~PostgresCluster() {
        // Must precede the removal of the folder, which the running server still uses. An
        // immediate stop skips the shutdown checkpoint, which nobody needs here.
        if (_port != 0)
            Shell(fmt::format("{} -D {} -m immediate stop > /dev/null 2>&1", _pgCtl,
                              (_folder / "data").string()));
        // An early return in the constructor still leaves a complete object, so this also clears
        // up after a failed chown or initdb. The folder is empty when no binaries were found.
        if (!_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(_folder, ignored);
        }
    }
    // A copy would stop the same server and delete the same folder a second time.
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool Ok() const { return _port != 0; }
    const std::string& Reason() const { return _reason; }
    int Port() const { return _port; }

    std::string Url(const std::string& database) const {
        return fmt::format("postgresql://postgres@127.0.0.1:{}/{}", _port, database);
    }

    // A new, empty database; its URL, or empty when it could not be made.
    std::string CreateDatabase() {
        // Shared by every cluster object in the program, so names run test_1, test_2 and so on
        // without repeating.
        static std::atomic<int> counter{0};
        const std::string name = fmt::format("test_{}", ++counter);
        // CREATE DATABASE needs a connection to an existing database; initdb always makes the one
        // called postgres.
        PGconn* admin = PQconnectdb(Url("postgres").c_str());
        bool made = PQstatus(admin) == CONNECTION_OK;
        if (made) {
            PGresult* result = PQexec(admin, fmt::format("CREATE DATABASE {}", name).c_str());
            made = PQresultStatus(result) == PGRES_COMMAND_OK;
            PQclear(result);
        }
        // Needed after a failed connection too, since libpq still hands back an object to free.
        PQfinish(admin);
        return made ? Url(name) : std::string();
    }

    // The cluster this test program shares, started on first use.
    static PostgresCluster& Shared() {
        // Built once even if it fails, so later callers see the same reason instead of a new
        // attempt. Its destructor runs at program exit.
        static PostgresCluster cluster;
        return cluster;
    }

private:
    static int Shell(const std::string& command) { return std::system(command.c_str()); }

    static std::filesystem::path FindBinaries() {
        std::filesystem::path best;
        std::error_code error;
        // The error argument turns a missing directory into an empty loop instead of an exception,
        // and the result is then an empty path.
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
            const auto bin = entry.path() / "bin";
            // Paths compare as text, so with 15/bin and 16/bin present the second is kept.
            if (std::filesystem::exists(bin / "initdb") && (best.empty() || bin > best))
                best = bin;
        }
        return best;
    }

    static int FreePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed port asks the kernel to pick a free one, which getsockname then reads back. A
        // failed bind or lookup leaves the result 0.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
        ::close(fd);
        return port;
    }

    std::filesystem::path _folder;
    std::string _pgCtl;
    std::string _reason;
    int _port = 0;
};

}  // namespace gmtest
