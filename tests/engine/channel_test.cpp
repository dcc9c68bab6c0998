#include "app/channel.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace hashgen {
namespace {

TEST(Channel, DeliversValuesInOrderThenReportsDisconnected) {
    auto [sender, receiver] = make_channel<int>();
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
    EXPECT_EQ(receiver.status(), ReceiveStatus::Disconnected);
}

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
    held = std::move(second_receiver);
    EXPECT_FALSE(first_sender.send(1));
    EXPECT_TRUE(second_sender.send(2));
    EXPECT_EQ(held->try_receive(), 2);
}

TEST(Channel, CarriesValuesAcrossThreadsInOrder) {
    constexpr int kCount = 20'000;
    auto [sender, receiver] = make_channel<int>();
    std::thread producer([&sender = sender] {
        for (int i = 0; i < kCount; ++i) {
            ASSERT_TRUE(sender.send(i));
        }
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
    std::thread producer([&sender = sender] {
        while (sender.send(std::vector<int>(64, 1))) {
        }
    });
    while (!receiver.try_receive()) {
        std::this_thread::yield();
    }
    { auto gone = std::move(receiver); }
    producer.join();  // the producer saw its send fail and stopped
}

}  // namespace
}  // namespace hashgen
