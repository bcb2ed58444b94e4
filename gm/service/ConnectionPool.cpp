#include "gm/service/ConnectionPool.h"

#include <algorithm>
#include <utility>

namespace gmservice {

ConnectionPool::ConnectionPool(std::size_t maxWorkers) : _maxWorkers(std::max<std::size_t>(1, maxWorkers)) {}

ConnectionPool::~ConnectionPool() {
    shutdown();
}

void ConnectionPool::enqueue(std::function<void()> fn) {
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(fn));
        // A new worker only when every existing one is busy: a burst of connections grows the pool
        // up to its maximum, a steady trickle reuses the same few threads.
        if (_idle < _jobs.size() && _threads.size() < _maxWorkers)
            _threads.emplace_back([this] { Work(); });
    }
    _wake.notify_one();
}

void ConnectionPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(_mutex);
        _shutdown = true;
        threads.swap(_threads);
    }
    _wake.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

std::size_t ConnectionPool::Workers() const {
    std::lock_guard lock(_mutex);
    return _threads.size();
}

void ConnectionPool::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(_mutex);
            ++_idle;
            _wake.wait(lock, [this] { return !_jobs.empty() || _shutdown; });
            --_idle;
            if (_jobs.empty())
                return;  // shutting down with nothing left to serve
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        job();
    }
}

}  // namespace gmservice
