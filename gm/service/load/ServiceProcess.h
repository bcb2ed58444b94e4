#pragma once
// One `nomfare-gm-service` program run as a child process, for load and fault runs: started with
// its arguments on a chosen or free port, killed outright (SIGKILL) or stopped (SIGTERM), started
// again on the same port, and the CPU time it used.

#include <sys/types.h>

#include <string>
#include <vector>

namespace gmservice::load {

class ServiceProcess {
public:
    // `arguments` without "--port"; `port` 0 lets the first start pick a free one.
    ServiceProcess(std::string program, std::vector<std::string> arguments, int port = 0);
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // Starts it and waits (up to `seconds`) until it serves; later starts reuse the first port.
    bool Start(std::string& error, int seconds = 60);
    void Kill();  // SIGKILL, no chance to finish anything
    // SIGTERM and waits for the exit; its exit status (-1 when it had to be killed).
    int Stop(int seconds = 30);
    bool Running() const { return _pid > 0; }

    int Port() const { return _port; }
    std::string Address() const { return "127.0.0.1"; }
    // User plus system CPU seconds this process has used so far (0 when not running).
    double CpuSeconds() const;

private:
    std::string _program;
    std::vector<std::string> _arguments;
    int _port;
    pid_t _pid = -1;
};

}  // namespace gmservice::load
