// What a web view does when its page is lost: each case is a run of events
// and the step every event gives.
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "husk/core/page_faults.hpp"

namespace {

using husk::ErrorPage;
using husk::FaultStep;
using husk::LoadFailure;
using husk::PageFaults;
using Kind = FaultStep::Kind;
using std::chrono::seconds;

// Two addresses on one site, so that a step naming the wrong one of the two is noticed.
const char* const kPage = "https://www.quillon.net/a";
const char* const kOther = "https://www.quillon.net/b";

// The time is in seconds from a fixed start that apply() adds. The address is what the web view
// reports at the crash, which under an error page need not be the page that was lost.
struct Crash {
  int at_s;
  const char* current_uri = kPage;
};
struct Failed {
  LoadFailure failure;
  const char* uri = kPage;
};
struct Committed {};
struct NetworkBack {};
using Event = std::variant<Crash, Failed, Committed, NetworkBack>;

// The step an event gives; nullopt where the engine's own answer stands
// (and for a commit, which gives none).
std::optional<FaultStep> apply(PageFaults& faults, const Event& event) {
  // Times are passed in, so no test has to wait. The start lies an hour after the clock's zero
  // point, otherwise a crash at second 0 would coincide with a default time_point and could be
  // taken for a second crash.
  const auto start = PageFaults::Clock::time_point{} + std::chrono::hours(1);
  if (auto* crash = std::get_if<Crash>(&event))
    return faults.after_engine_crash(crash->current_uri, start + seconds(crash->at_s));
  if (auto* failed = std::get_if<Failed>(&event))
    return faults.after_load_failure(failed->failure, failed->uri);
  if (std::holds_alternative<NetworkBack>(event)) return faults.when_network_returns();
  // Only a commit gets this far. It changes the state and gives no step, so its rows in the table
  // expect an empty optional.
  faults.document_committed();
  return std::nullopt;
}

// Keeping the page is a step of its own and not the same as nullopt: here the shell has decided
// that nothing changes, there the engine goes on with its own handling.
const FaultStep kKeep{};
const FaultStep kReload{Kind::Reload, ErrorPage::None, ""};
FaultStep show(ErrorPage page, const char* uri = kPage) { return {Kind::ShowErrorPage, page, uri}; }
FaultStep load(const char* uri = kPage) { return {Kind::Load, ErrorPage::None, uri}; }

// PageFaults carries state from one event to the next: when the last crash was, which error page
// is on its way or shown, and the address it stands for. A step therefore depends on the whole run
// before it, and most rows differ from a neighbour by a single event.
TEST(PageFaults, EachEventGivesItsStep) {
  struct Case {
    const char* what;
    std::vector<std::pair<Event, std::optional<FaultStep>>> run;
  };
  // The limit is strict: a gap of 29 s shows the crash page, 30 s reloads. In the run 0, 40, 60
  // the last gap is 20 s, so it ends on the crash page although 60 s have passed since the first.
  // An error page counts as shown only after its own commit, and the commit after that means a
  // real page has replaced it. A crash or a replaced load before the first commit drops the error
  // page, so the next commit is an ordinary page.
  const Case cases[] = {
      {"a crash reloads the page", {{Crash{0}, kReload}}},
      {"a second crash within 30 s shows the crash page",
       {{Crash{0}, kReload}, {Committed{}, {}}, {Crash{29}, show(ErrorPage::Crashed)}}},
      {"a second crash after 30 s reloads again",
       {{Crash{0}, kReload}, {Committed{}, {}}, {Crash{30}, kReload}}},
      {"the window counts from the last crash",
       {{Crash{0}, kReload}, {Crash{40}, kReload}, {Crash{60}, show(ErrorPage::Crashed)}}},
      {"a crash under an error page shows it again, for the page it stands for",
       {{Failed{LoadFailure::Network}, show(ErrorPage::Offline)},
        {Committed{}, {}},
        {Crash{0, "about:blank"}, show(ErrorPage::Offline)}}},
      {"a crash loop under the offline page ends on the crash page",
       {{Failed{LoadFailure::Network}, show(ErrorPage::Offline)},
        {Committed{}, {}},
        {Crash{0}, show(ErrorPage::Offline)},
        {Committed{}, {}},
        {Crash{5, kOther}, show(ErrorPage::Crashed)}}},
      {"a network failure shows the offline page at the failed address",
       {{Failed{LoadFailure::Network, kOther}, show(ErrorPage::Offline, kOther)}}},
      {"a response the shell refused keeps the page", {{Failed{LoadFailure::ShellPolicy}, kKeep}}},
      {"a cancelled load is the engine's to answer",
       {{Failed{LoadFailure::NotTheNetwork}, std::nullopt}}},
      {"the network's return loads the failed address once the offline page is shown",
       {{Failed{LoadFailure::Network, kOther}, show(ErrorPage::Offline, kOther)},
        {NetworkBack{}, kKeep},  // still loading the error page
        {Committed{}, {}},
        {NetworkBack{}, load(kOther)}}},
      {"the network's return does nothing under the crash page",
       {{Crash{0}, kReload},
        {Crash{1}, show(ErrorPage::Crashed)},
        {Committed{}, {}},
        {NetworkBack{}, kKeep}}},
      {"the network's return does nothing once a page replaced the error page",
       {{Failed{LoadFailure::Network}, show(ErrorPage::Offline)},
        {Committed{}, {}},
        {Committed{}, {}},
        {NetworkBack{}, kKeep}}},
      {"the network's return does nothing on a page that never failed", {{NetworkBack{}, kKeep}}},
      {"a crash while the offline page loads reloads, and what commits next is no error page",
       {{Failed{LoadFailure::Network}, show(ErrorPage::Offline)},
        {Crash{0}, kReload},
        {Committed{}, {}},
        {NetworkBack{}, kKeep},
        {Crash{40}, kReload}}},
      {"a connection that could not be made secure shows its page at the failed address",
       {{Failed{LoadFailure::Insecure, kOther}, show(ErrorPage::Insecure, kOther)}}},
      {"the network's return does nothing under the insecure-connection page",
       {{Failed{LoadFailure::Insecure}, show(ErrorPage::Insecure)},
        {Committed{}, {}},
        {NetworkBack{}, kKeep},
        {NetworkBack{}, kKeep}}},
      {"a crash under the insecure-connection page shows it again",
       {{Failed{LoadFailure::Insecure}, show(ErrorPage::Insecure)},
        {Committed{}, {}},
        {Crash{0, "about:blank"}, show(ErrorPage::Insecure)}}},
      {"an insecure page tried again into a network failure waits for the network",
       {{Failed{LoadFailure::Insecure}, show(ErrorPage::Insecure)},
        {Committed{}, {}},
        {Failed{LoadFailure::Network}, show(ErrorPage::Offline)},
        {Committed{}, {}},
        {NetworkBack{}, load()}}},
      {"an offline page tried again into an insecure connection no longer waits",
       {{Failed{LoadFailure::Network}, show(ErrorPage::Offline)},
        {Committed{}, {}},
        {Failed{LoadFailure::Insecure}, show(ErrorPage::Insecure)},
        {Committed{}, {}},
        {NetworkBack{}, kKeep}}},
      {"a load cancelled below the engine keeps the page, and the error page it replaced",
       {{Failed{LoadFailure::Network}, show(ErrorPage::Offline)},
        {Committed{}, {}},
        {Failed{LoadFailure::Cancelled, kOther}, kKeep},
        {NetworkBack{}, load()}}},
      {"an address the engine cannot show keeps the page",
       {{Failed{LoadFailure::CannotShow, kOther}, kKeep}}},
      {"a link the engine cannot show, under the offline page, leaves it waiting",
       {{Failed{LoadFailure::Network}, show(ErrorPage::Offline)},
        {Committed{}, {}},
        {Failed{LoadFailure::CannotShow, kOther}, kKeep},
        {NetworkBack{}, load()}}},
      {"an error page whose load is replaced leaves no error page behind",
       {{Failed{LoadFailure::Network}, show(ErrorPage::Offline)},
        {Failed{LoadFailure::NotTheNetwork}, std::nullopt},
        {Committed{}, {}},
        {NetworkBack{}, kKeep},
        {Crash{0}, kReload}}},
  };
  for (const auto& c : cases) {
    // A new object for each row, so no crash time or error page leaks into the next, while the
    // events within a row share it.
    PageFaults faults;
    int n = 0;
    for (const auto& [event, expected] : c.run) {
      // apply() changes the state, so it must run once per event and in order. The number in the
      // message counts from 0 and includes commits, so "event 2" is the third entry of the run.
      EXPECT_EQ(apply(faults, event), expected) << c.what << ", event " << n;
      ++n;
    }
  }
}

}  // namespace
