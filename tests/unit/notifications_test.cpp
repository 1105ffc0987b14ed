// The desktop notifications' rules: which origins are granted ahead and
// which pages the refusal script stays out of, how much of a page's text
// reaches the desktop, the book that ties the engine's notifications to the
// desktop's, and the click's activation token.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "husk/core/notifications.hpp"

namespace {

using husk::NotificationBook;
using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

TEST(NotifyingSites, OriginsNamedAheadAndPatternsOfTheServicesPages) {
  struct Case {
    const char* home;
    const char* parent;
    Strings origins;
    Strings patterns;
  };
  const Case cases[] = {
      {"https://www.quillon.net/",
       "quillon.net",
       {"https://www.quillon.net", "https://quillon.net", "husk://localhost"},
       {"https://www.quillon.net/*", "https://*.quillon.net/*", "husk://localhost/*"}},
      // The domain written with dots and capitals is the same domain.
      {"https://www.quillon.net/inbox",
       ".Quillon.NET.",
       {"https://www.quillon.net", "https://quillon.net", "husk://localhost"},
       {"https://www.quillon.net/*", "https://*.quillon.net/*", "husk://localhost/*"}},
      // A home's port stays in its origin; the patterns take no port.
      {"https://quillon.net:8443/",
       "quillon.net",
       {"https://quillon.net:8443", "https://quillon.net", "husk://localhost"},
       {"https://quillon.net/*", "https://*.quillon.net/*", "husk://localhost/*"}},
      // A home on the parent domain itself is named once.
      {"https://quillon.net/",
       "quillon.net",
       {"https://quillon.net", "husk://localhost"},
       {"https://quillon.net/*", "https://*.quillon.net/*", "husk://localhost/*"}},
      {"http://127.0.0.1:47811/",
       "127.0.0.1",
       {"http://127.0.0.1:47811", "https://127.0.0.1", "husk://localhost"},
       {"http://127.0.0.1/*", "https://*.127.0.0.1/*", "husk://localhost/*"}},
      // A home that does not parse names nothing of its own.
      {"not a url", "", {"husk://localhost"}, {"husk://localhost/*"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(husk::named_service_origins(c.home, c.parent), c.origins) << c.home;
    EXPECT_EQ(husk::service_url_patterns(c.home, c.parent), c.patterns) << c.home;
  }
}

TEST(BoundedText, CutsWholeCharactersAndMendsBrokenOnes) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string bounded;
  };
  const Case cases[] = {
      {"Hello", 5, "Hello"},
      {"Hello!", 5, "Hell\u2026"},
      {"", 5, ""},
      {"abc", 0, ""},
      // Two-, three- and four-byte characters count as one each and are
      // never cut in the middle.
      {"ça va", 5, "ça va"},
      {"éééééé", 5, "éééé\u2026"},
      {"新消息来了吗", 3, "新消\u2026"},
      {"\U0001F600\U0001F600\U0001F600", 2, "\U0001F600\u2026"},
      // Bytes that are no UTF-8 become U+FFFD, one per byte: a stray
      // continuation byte, an overlong form, a surrogate, a cut sequence.
      {"a\x80z", 5, "a\uFFFDz"},
      {"\xC0\xAF", 5, "\uFFFD\uFFFD"},
      {"\xED\xA0\x80", 5, "\uFFFD\uFFFD\uFFFD"},
      {"ok\xE6\x96", 5, "ok\uFFFD\uFFFD"},
      {"\xF5\x80\x80\x80", 9, "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {std::string("nul\0in", 6), 9, std::string("nul\0in", 6)},
  };
  for (const auto& c : cases) EXPECT_EQ(husk::bounded_text(c.text, c.limit), c.bounded) << c.text;
  const std::string huge(1 << 20, 'x');
  EXPECT_EQ(husk::bounded_text(huge, husk::kTitleLimit),
            std::string(husk::kTitleLimit - 1, 'x') + "\u2026");
}

const auto t0 = NotificationBook::Clock::time_point{} + 1h;
const auto settled = NotificationBook::kSettleTime;

TEST(NotificationBook, TheSameTagOfThePageReplacesInPlace) {
  NotificationBook book;
  const auto first = book.show(1, "main", "chat", t0);
  // The engine closes the earlier one just before it shows its successor.
  EXPECT_TRUE(book.close(1, t0 + 5s));
  const auto second = book.show(2, "main", "chat", t0 + 5s);
  EXPECT_EQ(second.desktop_id, first.desktop_id);
  // Nothing to withdraw: the desktop's notification is the successor's now.
  EXPECT_EQ(book.due(t0 + 1h), Strings{});
  EXPECT_EQ(book.clicked(first.desktop_id), 2u);
  // Shown again without the engine closing it first: the same.
  const auto third = book.show(3, "main", "chat", t0 + 6s);
  EXPECT_EQ(third.desktop_id, first.desktop_id);
  EXPECT_EQ(book.clicked(first.desktop_id), 3u);
  EXPECT_EQ(book.size(), 1u);
}

TEST(NotificationBook, OtherTagsPagesAndUntaggedOnesAreNotificationsOfTheirOwn) {
  NotificationBook book;
  const Strings ids = {
      book.show(1, "main", "chat", t0).desktop_id, book.show(2, "main", "mail", t0).desktop_id,
      book.show(3, "other", "chat", t0).desktop_id, book.show(4, "main", "", t0).desktop_id,
      book.show(5, "main", "", t0).desktop_id};
  for (std::size_t i = 0; i < ids.size(); ++i)
    for (std::size_t j = i + 1; j < ids.size(); ++j) EXPECT_NE(ids[i], ids[j]) << i << j;
  EXPECT_EQ(book.size(), 5u);
}

TEST(NotificationBook, AWithdrawalWaitsUntilTheDesktopHasHadTheNotificationAMoment) {
  struct Case {
    NotificationBook::Clock::duration shown_for;  // before the page closes it
    NotificationBook::Clock::duration withdrawn_after_close;
  };
  const Case cases[] = {{0s, settled}, {settled / 2, settled / 2}, {settled, 0s}, {1h, 0s}};
  for (const auto& c : cases) {
    NotificationBook book;
    const auto shown = book.show(1, "main", "", t0);
    const auto closed_at = t0 + c.shown_for;
    EXPECT_TRUE(book.close(1, closed_at));
    EXPECT_EQ(book.clicked(shown.desktop_id), std::nullopt);
    EXPECT_EQ(book.next_due(), closed_at + c.withdrawn_after_close);
    const auto withdrawn_at = closed_at + c.withdrawn_after_close;
    if (c.withdrawn_after_close > 0s) {
      EXPECT_EQ(book.due(withdrawn_at - 1ms), Strings{});
    }
    EXPECT_EQ(book.due(withdrawn_at), Strings{shown.desktop_id});
    // Once only.
    EXPECT_EQ(book.due(closed_at + 1h), Strings{});
    EXPECT_EQ(book.next_due(), std::nullopt);
  }
}

TEST(NotificationBook, KeepsTheLatestUpToItsCapacity) {
  NotificationBook book(3);
  Strings ids;
  for (std::uint64_t id = 1; id <= 3; ++id) {
    auto shown = book.show(id, "main", "", t0);
    EXPECT_TRUE(shown.evicted.empty());
    ids.push_back(shown.desktop_id);
  }
  // A closed one makes room.
  EXPECT_TRUE(book.close(2, t0));
  EXPECT_TRUE(book.show(4, "main", "", t0).evicted.empty());
  // Over the capacity the oldest goes, however many come.
  EXPECT_EQ(book.show(5, "main", "", t0).evicted, std::vector<std::uint64_t>{1});
  EXPECT_EQ(book.show(6, "main", "", t0).evicted, std::vector<std::uint64_t>{3});
  EXPECT_EQ(book.size(), 3u);
  EXPECT_EQ(book.clicked(ids[0]), std::nullopt);
  EXPECT_EQ(book.due(t0 + settled), (Strings{ids[0], ids[1], ids[2]}));
}

TEST(NotificationBook, AClickNamesOnlyALiveNotification) {
  NotificationBook book;
  const auto live = book.show(7, "main", "", t0);
  const auto closed = book.show(8, "main", "", t0);
  book.close(8, t0);
  EXPECT_EQ(book.clicked(live.desktop_id), 7u);
  for (const char* target : {closed.desktop_id.c_str(), "notification-99", "", "7"})
    EXPECT_EQ(book.clicked(target), std::nullopt) << target;
  EXPECT_FALSE(book.close(99, t0));  // never ours
}

TEST(NotificationBook, APageThatGoesTakesItsOwnAlong) {
  NotificationBook book;
  const auto a = book.show(1, "main", "", t0);
  const auto b = book.show(2, "main", "x", t0);
  const auto leaving = book.show(3, "main", "", t0);
  const auto other = book.show(4, "other", "", t0);
  book.close(3, t0);
  auto gone = book.page_gone("main");
  std::sort(gone.begin(), gone.end());
  Strings expected = {a.desktop_id, b.desktop_id, leaving.desktop_id};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(gone, expected);
  EXPECT_EQ(book.due(t0 + 1h), Strings{});
  EXPECT_EQ(book.clicked(other.desktop_id), 4u);
  EXPECT_EQ(book.page_gone("main"), Strings{});
}

TEST(ClickTokens, AClickTakesTheTokenOfItsOwnNotificationOnce) {
  struct Step {
    enum { Token, Invoked } kind;
    std::uint32_t server_id;
    const char* token = "";
  };
  struct Case {
    std::vector<Step> steps;
    std::optional<std::string> taken;
  };
  const Case cases[] = {
      {{{Step::Token, 4, "t4"}, {Step::Invoked, 4}}, "t4"},
      {{{Step::Invoked, 4}}, std::nullopt},  // the server gave none
      {{{Step::Token, 4, "t4"}, {Step::Invoked, 5}}, std::nullopt},
      {{{Step::Token, 4, "t4"}, {Step::Token, 5, "t5"}, {Step::Invoked, 5}}, "t5"},
      {{{Step::Token, 5, "t5"}, {Step::Token, 4, "t4"}, {Step::Invoked, 5}}, std::nullopt},
      {{{Step::Token, 4, "t4"}}, std::nullopt},  // a click the server has not sent
  };
  for (const auto& c : cases) {
    husk::ClickTokens tokens;
    for (const auto& step : c.steps) {
      if (step.kind == Step::Token)
        tokens.token(step.server_id, step.token);
      else
        tokens.action_invoked(step.server_id);
    }
    EXPECT_EQ(tokens.take(), c.taken);
    EXPECT_EQ(tokens.take(), std::nullopt);  // spent, or dropped
  }
}

}  // namespace
