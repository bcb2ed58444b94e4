#pragma once
// The worker threads that serve the service's connections. The HTTP server hands each accepted
// connection to one worker for its whole life (every request on it, and the waits between them),
// so a connection that is slow to send its request ties up a worker until it completes or times
// out. The pool therefore starts threads only as connections need them, up to a configured
// maximum rather than one per core: a handful of slow clients leave plenty of workers for everyone
// else, and beyond the maximum new connections wait in order for the next free worker.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

namespace gmservice {

class ConnectionPool : public httplib::TaskQueue {
public:
    explicit ConnectionPool(std::size_t maxWorkers);
    ~ConnectionPool() override;
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    void enqueue(std::function<void()> fn) override;
    // Runs every connection already handed over, then joins the workers.
    void shutdown() override;

    std::size_t Workers() const;

private:
    void Work();

    const std::size_t _maxWorkers;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _jobs;
    std::vector<std::thread> _threads;
    std::size_t _idle = 0;
    bool _shutdown = false;
};

}  // namespace gmservice
