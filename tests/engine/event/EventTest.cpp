/*
 * Pins down the event type: handlers run in subscription order, can be removed by token or by
 * object and member function, and may change the list while it is being raised. A raise works on
 * the handlers present when it began, so removals and additions made by a handler show from the
 * next raise on. Handlers record their calls, and the records are compared after the raises. The
 * last test also holds a first member subscription to one allocation.
 */
#include "engine/event/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/AllocationCounter.h"

namespace {

struct Listener {
    std::vector<int> seen;
    void OnValue(int v) { seen.push_back(v); }
    // Negated so a record shows which of the two handlers ran.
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
    // Removal matches the object and the function together, so OnOther on the same listener stays.
    // A second removal finds nothing and reports false.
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
    // Declared before the handlers because the first one captures both by reference; their values
    // are read when the raise runs, after both have been assigned.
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
    // By now the first handler and later are gone and the added one is left. As the first handler
    // ran once, just one was added, hence the final count of 1.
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

TEST(Event, RemovingAnyOneKeepsTheOthersInOrder) {
    // Each position of a mixed list (plain and member handlers) removed in turn.
    for (int removed = 0; removed < 4; ++removed) {
        // A fresh event for each position. With nothing removed, raising 2 would record 2 and 20
        // in plain and 2 and -2 in the listener; each removal takes out exactly one of these.
        engine::Event<int> event;
        Listener listener;
        std::vector<int> plain;
        std::vector<engine::EventToken> tokens;
        tokens.push_back(event.Add([&](int v) { plain.push_back(v); }));
        tokens.push_back(event.Add(&listener, &Listener::OnValue));
        tokens.push_back(event.Add([&](int v) { plain.push_back(10 * v); }));
        tokens.push_back(event.Add(&listener, &Listener::OnOther));
        EXPECT_TRUE(event.Remove(tokens[static_cast<std::size_t>(removed)])) << removed;
        EXPECT_EQ(event.SubscriberCount(), 3u);
        event.Raise(2);
        const std::vector<int> wantPlain = removed == 0   ? std::vector<int>{20}
                                           : removed == 2 ? std::vector<int>{2}
                                                          : std::vector<int>{2, 20};
        const std::vector<int> wantListener = removed == 1   ? std::vector<int>{-2}
                                              : removed == 3 ? std::vector<int>{2}
                                                             : std::vector<int>{2, -2};
        EXPECT_EQ(plain, wantPlain) << removed;
        EXPECT_EQ(listener.seen, wantListener) << removed;
    }
    // The last one out leaves no subscribers, and a new one is heard again.
    engine::Event<int> event;
    Listener listener;
    event.Add(&listener, &Listener::OnValue);
    EXPECT_TRUE(event.Remove(&listener, &Listener::OnValue));
    EXPECT_FALSE(event.HasSubscribers());
    event.Raise(1);
    event.Add(&listener, &Listener::OnValue);
    event.Raise(4);
    EXPECT_EQ(listener.seen, std::vector<int>{4});
}

// A member handler that swaps itself for another while it is being called; event must be set
// before the first raise.
struct SelfRemover {
    engine::Event<>* event = nullptr;
    int calls = 0;
    void Once() {
        ++calls;
        event->Remove(this, &SelfRemover::Once);
        event->Add(this, &SelfRemover::Later);  // not called in this raise
    }
    int later = 0;
    void Later() { ++later; }
};

TEST(Event, MemberHandlersChangedDuringARaise) {
    engine::Event<> event;
    SelfRemover remover;
    remover.event = &event;
    event.Add(&remover, &SelfRemover::Once);
    event.Raise();
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(remover.later, 0);
    event.Raise();
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(remover.later, 1);
}

TEST(Event, FirstMemberSubscriptionIsOneAllocation) {
    // Every item of a level subscribes once to its own event as it wakes: one block, the list.
    engine::Event<int> event;
    Listener listener;
    // Reserved outside the counted scope, so the push_back in OnValue does not allocate and the
    // count stays with the event alone.
    listener.seen.reserve(4);
    {
        engine::testing::AllocationScope scope(true);
        event.Add(&listener, &Listener::OnValue);
        EXPECT_EQ(scope.Count(), 1u) << scope.Stacks();
        scope.ClearStacks();
        event.Raise(7);
        // ClearStacks leaves the count alone, so 1 here means the raise itself allocated nothing.
        EXPECT_EQ(scope.Count(), 1u) << scope.Stacks();
    }
    EXPECT_EQ(listener.seen, std::vector<int>{7});
}

}  // namespace
