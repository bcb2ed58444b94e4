#include "engine/event/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Listener {
    std::vector<int> seen;
    void OnValue(int v) { seen.push_back(v); }
    void OnOther(int v) { seen.push_back(-v); }
};

TEST(Event, RaiseCallsHandlersInSubscriptionOrder) {
    engine::Event<int> event;
    std::vector<std::string> calls;
    event.Add([&](int v) { calls.push_back("a" + std::to_string(v)); });
    event.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });
    event.Raise(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"a3", "b3"}));
    EXPECT_TRUE(event.HasSubscribers());
}

TEST(Event, RemoveByTokenAndByMemberFunction) {
    engine::Event<int> event;
    Listener listener;
    int plain = 0;
    auto token = event.Add([&](int v) { plain += v; });
    event.Add(&listener, &Listener::OnValue);
    event.Add(&listener, &Listener::OnOther);
    EXPECT_TRUE(event.Remove(&listener, &Listener::OnValue));
    EXPECT_FALSE(event.Remove(&listener, &Listener::OnValue));
    EXPECT_TRUE(event.Remove(token));
    EXPECT_FALSE(event.Remove(token));
    event.Raise(5);
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(listener.seen, std::vector<int>{-5});
}

TEST(Event, RaiseUsesTheHandlersPresentWhenItBegan) {
    engine::Event<> event;
    int first = 0, added = 0, removedLater = 0;
    engine::EventToken self, later;
    self = event.Add([&] {
        ++first;
        event.Remove(self);           // a one-shot handler
        event.Add([&] { ++added; });  // not called in this raise
        event.Remove(later);          // still called in this raise
    });
    later = event.Add([&] { ++removedLater; });
    event.Raise();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(removedLater, 1);
    event.Raise();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(removedLater, 1);
    EXPECT_EQ(event.SubscriberCount(), 1u);
}

TEST(Event, EmptyEventRaisesNothing) {
    engine::Event<int, const std::string&> event;
    EXPECT_FALSE(event.HasSubscribers());
    event.Raise(1, "x");
    event.Clear();
    EXPECT_EQ(event.SubscriberCount(), 0u);
}

}  // namespace
