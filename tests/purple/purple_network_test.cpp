// libpurple as the engine's chat network, without libpurple: how a
// conversation is named in the engine's chat names, and how what the
// engine's threads ask reaches the main loop.

#include "purple/purple_network.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace purple_plugin {
namespace {

TEST(PurpleNetworkTest, AConversationIsFoundAgainByItsChatName) {
  const ConversationAddress addresses[] = {
      {"user@localhost", "prpl-jabber", 1, "partner@localhost"},
      // A room, named with a resource-like part and non-ASCII letters.
      {"user@localhost/home", "prpl-jabber", 2, "lounge@conference.localhost/Zoë"},
      // Empty names survive too: nothing is taken for a separator.
      {"", "prpl-irc", 1, ""},
  };
  for (const ConversationAddress& address : addresses) {
    const std::optional<ConversationAddress> found = AddressOf(ChatNameOf(address));
    ASSERT_TRUE(found) << address.name;
    EXPECT_EQ(*found, address);
  }
  // What the network did not make names nothing.
  for (const wchar_t* name :
       {L"", L"#me/$alice;1", L"a\nb\nx\nc", L"a\nb\n1", L"a\nb\n1\nc\nd", L"a\nb\n123\nc"})
    EXPECT_FALSE(AddressOf(name)) << "accepted a chat name of another kind";
}

TEST(PurpleNetworkTest, WorkersWakeTheMainLoopOncePerBurstAndNothingIsLost) {
  std::atomic<int> wakes{0};
  PurpleNetwork network([&] { ++wakes; });
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&network, t] {
      for (int i = 0; i < 100; ++i) network.ReleaseOwnMessage(t * 100 + i, std::nullopt, L"");
    });
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(wakes.load(), 1) << "every delivery of the burst asked for the main loop";
  EXPECT_EQ(network.TakeDeliveries().size(), 400u);
  // Once the main loop took them, the next delivery wakes it again.
  network.ShowToUser(L"x", L"line");
  EXPECT_EQ(wakes.load(), 2);
}

TEST(PurpleNetworkTest, TheContactTableKeepsTheNewest) {
  PurpleNetwork network([] {});
  for (std::size_t i = 0; i < PurpleNetwork::kContactLimit + 10; ++i)
    network.SetContact({L"buddy" + std::to_wstring(i), L"Buddy", L"", true});
  EXPECT_EQ(network.Contacts().size(), PurpleNetwork::kContactLimit);
  EXPECT_FALSE(network.ContactByHandle(L"buddy0"));
  // A contact set again is updated, not added twice.
  network.SetContact({L"buddy20", L"Renamed", L"de", true});
  EXPECT_EQ(network.ContactByHandle(L"buddy20")->fullName, L"Renamed");
  EXPECT_EQ(network.Contacts().size(), PurpleNetwork::kContactLimit);
}

}  // namespace
}  // namespace purple_plugin
