/*
 * Checks the store that keeps byte answers until they are fetched by ticket. Adding bytes returns
 * a ticket, and taking it hands them over and forgets them. Entries also leave by age or when the
 * store is cleared.
 */
#include "ui/byte_tickets.hpp"

#include <gtest/gtest.h>

namespace wendle::ui {
namespace {

TEST(ByteTickets, EachTicketGivesItsBytesOnce) {
  ByteTickets tickets;
  auto first = tickets.add({1, 2, 3});
  auto second = tickets.add({});
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_EQ(first->size(), 32u);
  EXPECT_EQ(tickets.take(*first), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(tickets.take(*first), std::nullopt) << "a ticket is used once";
  // An empty vector differs from nullopt, which means no such ticket.
  EXPECT_EQ(tickets.take(*second), std::vector<std::uint8_t>{})
      << "an empty answer is still an answer";
  EXPECT_EQ(tickets.take("unknown"), std::nullopt);
}

TEST(ByteTickets, TicketsThatWaitedTooLongGoWhenTheNextArrives) {
  ByteTickets tickets;
  // Times are passed in, so the test need not sleep. When the third ticket arrives, the first is
  // exactly kLifetime old and goes, while the second is half that and stays.
  const auto start = ByteTickets::Clock::now();
  auto old = tickets.add({1}, start);
  auto recent = tickets.add({2}, start + ByteTickets::kLifetime / 2);
  auto late = tickets.add({3}, start + ByteTickets::kLifetime);
  ASSERT_TRUE(old && recent && late);
  EXPECT_EQ(tickets.take(*old), std::nullopt);
  EXPECT_EQ(tickets.take(*recent), std::vector<std::uint8_t>{2});
  tickets.clear();
  EXPECT_EQ(tickets.take(*late), std::nullopt) << "cleared with the page that held it";
}

}  // namespace
}  // namespace wendle::ui
