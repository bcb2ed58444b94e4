#pragma once
// Runs part of a test on a thread with a small stack, so that code which recursed once per level of
// a deep value would overflow it at a depth a test can afford to build, while code that walks the
// value with a list of its own runs as it would anywhere.

#include <pthread.h>

#include <cstddef>
#include <functional>

#include <gtest/gtest.h>

namespace engine::testing {

inline constexpr std::size_t SmallStackBytes = 128 * 1024;

inline void RunOnSmallStack(const std::function<void()>& body) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, SmallStackBytes), 0);
    const auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    pthread_t thread{};
    const int created = pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body));
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(created, 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

}  // namespace engine::testing
