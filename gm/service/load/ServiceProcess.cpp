/*
 * Runs the service as a child process, so that a load test can start, stop or kill it and read its
 * processor time. Start forks, then reads the child's output through a pipe until it announces its
 * port. _pid ties the methods together: it is positive while a child is held, and Stop and Kill
 * reset it once the child has been reaped, after which Start may be called again.
 */
#include "gm/service/load/ServiceProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <sstream>
#include <thread>

#include "engine/base/ReadFile.h"

namespace gmservice::load {

ServiceProcess::ServiceProcess(std::string program, std::vector<std::string> arguments, int port)
    : _program(std::move(program)), _arguments(std::move(arguments)), _port(port) {}

// Gives the child ten seconds to end by itself before it is killed, so it does not outlive this
// object.
ServiceProcess::~ServiceProcess() {
    if (_pid > 0)
        Stop(10);
}

bool ServiceProcess::Start(std::string& error, int seconds) {
    if (_pid > 0) {
        error = "already running";
        return false;
    }
    int out[2];
    if (::pipe(out) != 0) {
        error = "cannot make a pipe";
        return false;
    }
    std::vector<std::string> words = {_program, "--port", std::to_string(_port)};
    words.insert(words.end(), _arguments.begin(), _arguments.end());
    // Built before the fork: the child of a threaded process may only make system calls.
    std::vector<char*> argv;
    // These pointers refer to the strings in words, so words must stay unchanged until execv has
    // used them.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execv(argv[0], argv.data());
        // Reached when execv fails. _Exit skips the exit handlers and stream buffers copied from
        // the parent; the pipe then closes, and Start fails without waiting for the deadline.
        std::_Exit(127);
    }
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        error = "cannot fork";
        return false;
    }
    _pid = pid;
    // The program says "serving http://host:port" once it listens.
    const std::regex serving(R"(serving https?://[^:]+:(\d+))");
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd waiting{out[0], POLLIN, 0};
        // Waits at most 100 ms at a time so that the deadline is checked even when the child stays
        // silent.
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        char buffer[512];
        const ssize_t got = ::read(out[0], buffer, sizeof(buffer));
        // End of output means the child has exited or closed its output, so there is nothing more
        // to wait for.
        if (got <= 0)
            break;
        seen.append(buffer, static_cast<std::size_t>(got));
        std::smatch match;
        if (std::regex_search(seen, match, serving)) {
            // The announced port replaces the requested one, and a later Start passes it on, so a
            // restarted service is asked to use the same port.
            _port = std::stoi(match[1].str());
            // The rest of its output is not needed; it must not block on a full pipe.
            std::thread([fd = out[0]] {
                char sink[4096];
                while (::read(fd, sink, sizeof(sink)) > 0) {
                }
                ::close(fd);
            }).detach();
            return true;
        }
    }
    ::close(out[0]);
    error = "the service did not start: " + seen;
    // Also reaps a child that has already exited and resets _pid, so that Start can be tried
    // again.
    Kill();
    return false;
}

void ServiceProcess::Kill() {
    if (_pid <= 0)
        return;
    ::kill(_pid, SIGKILL);
    ::waitpid(_pid, nullptr, 0);
    _pid = -1;
}

// Asks with SIGTERM and looks every 20 ms whether the child has ended. Returns its exit code, or
// -1 when there was no child, a signal ended it or it had to be killed after the wait.
int ServiceProcess::Stop(int seconds) {
    if (_pid <= 0)
        return -1;
    ::kill(_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Kill();
    return -1;
}

// User plus system time of the child so far, or 0 without one. The kernel counts in clock ticks:
// 250 and 50 ticks at 100 per second give 3 seconds.
double ServiceProcess::CpuSeconds() const {
    if (_pid <= 0)
        return 0;
    const std::string text = engine::ReadFile("/proc/" + std::to_string(_pid) + "/stat").value_or("");
    // Fields after the command name (which may hold spaces, inside parentheses).
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0;
    double stime = 0;
    // Counting starts at 3 because the process id and the command name, fields 1 and 2, were cut
    // off above.
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            utime = std::stod(field);
        if (i == 15) {
            stime = std::stod(field);
            break;
        }
    }
    return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace gmservice::load
