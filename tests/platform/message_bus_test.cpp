/*
 * Checks the message bus: RegisterWindow binds a sink to a handle, PostMessage delivers to that
 * sink and returns whether it took the message, and UnregisterWindow stops delivery. CountedRecord
 * counts live records in g_liveRecords, so each test can prove every record attached to a post is
 * destroyed, whether delivered or refused. QueueSink guards its queue with a mutex because posts
 * arrive from several threads.
 */
#include "platform/core/message_bus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace kx {
namespace {

// Shared by both tests; each one ends by expecting it back at zero.
std::atomic<int> g_liveRecords{0};

struct CountedRecord : MessageRecord {
    CountedRecord() { ++g_liveRecords; }
    ~CountedRecord() override { --g_liveRecords; }
};

class QueueSink : public MessageSink {
public:
    void Deliver(PostedMessage m) override
    {
        std::lock_guard<std::mutex> g(lock);
        queue.push_back(std::move(m));
    }
    std::mutex lock;
    std::vector<PostedMessage> queue;
};

TEST(MessageBus, DeliversInOrderAndDropsPostsToGoneWindows)
{
    QueueSink sink;
    const WindowHandle w = RegisterWindow(&sink);
    ASSERT_NE(w, kNoWindow);
    EXPECT_TRUE(PostMessage(w, 1234, 2, -5));
    EXPECT_TRUE(PostMessage(w, 1235, 8, 0, std::make_unique<CountedRecord>()));
    // Delivery is synchronous: both messages are queued by the time PostMessage returns.
    ASSERT_EQ(sink.queue.size(), 2u);
    EXPECT_EQ(sink.queue[0].id, 1234u);
    EXPECT_EQ(sink.queue[0].lParam, -5);
    EXPECT_EQ(sink.queue[1].wParam, 8u);
    EXPECT_NE(sink.queue[1].record, nullptr);

    UnregisterWindow(w);
    // A post to an unregistered handle returns false and still destroys its record, as the zero
    // count after clearing shows.
    EXPECT_FALSE(PostMessage(w, 1234, 0, 0, std::make_unique<CountedRecord>()));
    sink.queue.clear();
    EXPECT_EQ(g_liveRecords, 0);
}

TEST(MessageBus, ManyPostersAndAnUnregisterRaceCleanly)
{
    auto sink = std::make_unique<QueueSink>();
    const WindowHandle w = RegisterWindow(sink.get());
    std::vector<std::thread> posters;
    std::atomic<int> accepted{0};
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
                if (PostMessage(w, 1234, static_cast<uintptr_t>(i), 0, std::make_unique<CountedRecord>()))
                    ++accepted;
        });
    // Yielding lets the posters start before the unregister, so posts land both before and after
    // it.
    std::this_thread::yield();
    UnregisterWindow(w);
    const size_t seenAtUnregister = sink->queue.size();
    for (auto &p : posters)
        p.join();
    EXPECT_EQ(sink->queue.size(), seenAtUnregister);  // nothing arrives after unregistering
    // Every accepted post was delivered, so true from PostMessage means delivered, not merely
    // queued.
    EXPECT_EQ(static_cast<int>(sink->queue.size()), accepted.load());
    // Destroying the sink frees the delivered records; refused ones must already be gone.
    sink.reset();
    EXPECT_EQ(g_liveRecords, 0);
}

} // namespace
} // namespace kx
