/*
 * Exercises a one-way channel made of a Sender and a Receiver sharing a queue. try_receive never
 * blocks, and status reports Empty until the sender is gone and the queue has been drained, and
 * Disconnected after that. Dropping the receiver makes every later send fail and discards queued
 * values. The tests run both on a single thread and across a producer thread.
 */
#include "app/channel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace hashgen {
namespace {

TEST(Channel, DeliversValuesInOrderThenReportsDisconnected) {
    auto [sender, receiver] = make_channel<int>();
    // A new channel with nothing sent returns no value and reports Empty, not Disconnected.
    EXPECT_FALSE(receiver.try_receive());
    EXPECT_EQ(receiver.status(), ReceiveStatus::Empty);
    for (int value : {3, 1, 2}) {
        EXPECT_TRUE(sender.send(value));
    }
    { auto gone = std::move(sender); }
    // Values queued before the sender went are still delivered.
    EXPECT_EQ(receiver.status(), ReceiveStatus::Empty);
    EXPECT_EQ(receiver.try_receive(), 3);
    EXPECT_EQ(receiver.try_receive(), 1);
    EXPECT_EQ(receiver.try_receive(), 2);
    EXPECT_FALSE(receiver.try_receive());
    // Disconnected appears only once the sender is gone and every queued value has been taken.
    EXPECT_EQ(receiver.status(), ReceiveStatus::Disconnected);
}

// use_count shows whether the channel still holds a copy: dropping the receiver destroys the
// queued copy, and the failed send keeps none.
TEST(Channel, SendAfterReceiverDroppedFailsAndDropsTheValue) {
    auto [sender, receiver] = make_channel<std::shared_ptr<int>>();
    auto value = std::make_shared<int>(7);
    ASSERT_TRUE(sender.send(value));  // queued, then dropped with the receiver
    { auto gone = std::move(receiver); }
    EXPECT_EQ(value.use_count(), 1);
    EXPECT_FALSE(sender.send(value));
    EXPECT_EQ(value.use_count(), 1);
}

TEST(Channel, ReplacingAReceiverClosesTheOldChannel) {
    auto [first_sender, first_receiver] = make_channel<int>();
    auto [second_sender, second_receiver] = make_channel<int>();
    std::optional<Receiver<int>> held = std::move(first_receiver);
    // Assigning over the optional destroys the first receiver, which closes its channel while the
    // second stays open.
    held = std::move(second_receiver);
    EXPECT_FALSE(first_sender.send(1));
    EXPECT_TRUE(second_sender.send(2));
    EXPECT_EQ(held->try_receive(), 2);
}

TEST(Channel, CarriesValuesAcrossThreadsInOrder) {
    constexpr int kCount = 20'000;
    auto [sender, receiver] = make_channel<int>();
    // The init-capture is needed because C++17 lambdas cannot capture structured bindings
    // directly.
    std::thread producer([&sender = sender] {
        for (int i = 0; i < kCount; ++i) {
            ASSERT_TRUE(sender.send(i));
        }
        // Dropping the sender on the producer thread lets the receiver see Disconnected once it
        // has drained the queue.
        auto gone = std::move(sender);
    });
    std::vector<int> received;
    while (received.size() < kCount) {
        if (auto value = receiver.try_receive()) {
            received.push_back(*value);
        } else if (receiver.status() == ReceiveStatus::Disconnected) {
            break;
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    ASSERT_EQ(received.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(received[static_cast<std::size_t>(i)], i);
    }
    EXPECT_EQ(receiver.status(), ReceiveStatus::Disconnected);
}

TEST(Channel, ReceiverDroppedWhileTheOtherThreadSends) {
    auto [sender, receiver] = make_channel<std::vector<int>>();
    // The producer sends until a send fails, or gives up after 10 s so that a
    // send that never fails fails this test instead of hanging it.
    bool last_send_failed = false;
    std::thread producer([&sender = sender, &last_send_failed] {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < give_up) {
            if (!sender.send(std::vector<int>(64, 1))) {
                last_send_failed = true;
                return;
            }
        }
    });
    // Waiting for one value ensures the producer is already sending when the receiver is dropped.
    while (!receiver.try_receive()) {
        std::this_thread::yield();
    }
    { auto gone = std::move(receiver); }
    producer.join();
    EXPECT_TRUE(last_send_failed) << "sends still succeeded 10 s after the receiver was dropped";
}

}  // namespace
}  // namespace hashgen
