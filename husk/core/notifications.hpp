#pragma once
// Desktop notifications of the service's pages: which sites may show them,
// how much of a page's text reaches the desktop, and the book that ties
// each notification the engine hands over to the one the desktop shows.
// Pure: the GTK backend (husk/gtk/notifications.cpp) acts on it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace husk {

// The sites that may notify. `granted_origins` read "granted" from their
// first moment; a page that `includes` accepts but whose origin is not
// among them (another host under the service's domain) is granted when
// it asks. Every other page is refused, without a prompt, and reads
// "denied" from its first moment: outside `service_patterns` (the engine's
// user-script patterns, scheme://host/path without a port) the engine
// reads the permission from a script of the shell.
struct NotifyingSites {
  std::vector<std::string> granted_origins;
  std::vector<std::string> service_patterns;
  std::function<bool(std::string_view url)> includes;
};

// The origins that can be named ahead for a service whose home page is
// `home_url` and whose sites live under `parent_domain`: the home page's,
// the parent domain's own https one, and the shell's local pages.
std::vector<std::string> named_service_origins(std::string_view home_url,
                                               std::string_view parent_domain);

// The user-script patterns that cover the same pages: the home page's
// scheme and host (the patterns take no port, so other ports of that host
// are covered too), the parent domain and every host under it on https,
// and the shell's local pages.
std::vector<std::string> service_url_patterns(std::string_view home_url,
                                              std::string_view parent_domain);

// A page's text as the desktop gets it: at most `limit` characters (code
// points) of valid UTF-8, the cut marked with an ellipsis; an invalid byte
// becomes U+FFFD, so the desktop is never handed malformed text.
std::string bounded_text(std::string_view text, std::size_t limit);

inline constexpr std::size_t kTitleLimit = 120;
inline constexpr std::size_t kBodyLimit = 600;

// Each live notification: the engine's id, the page (web view label) that
// showed it, its tag, and the id the desktop knows it by. A tagged
// notification takes over the desktop id of the page's earlier one with
// the same tag, so the desktop replaces it instead of adding one; the
// engine closes the earlier one just before, which is why a withdrawal
// waits (due()) and is dropped when a successor has taken the id over.
//
// It also waits until the desktop has had the notification for
// kSettleTime: GLib forgets a notification withdrawn before the server has
// answered for it without telling the server, which would then keep it
// for good (a page sending hundreds in a row would leave them all).
class NotificationBook {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kCapacity = 20;
  static constexpr Clock::duration kSettleTime = std::chrono::seconds(1);

  explicit NotificationBook(std::size_t capacity = kCapacity) : capacity_(capacity) {}

  struct Shown {
    std::string desktop_id;
    // Older notifications over the capacity, to be closed in their pages:
    // forgotten here, their withdrawals due later.
    std::vector<std::uint64_t> evicted;
  };
  Shown show(std::uint64_t id, std::string_view page, std::string_view tag, Clock::time_point now);

  // The notification was closed (by its page, or by the engine as its page
  // went): false when it was not ours. Its withdrawal is due later.
  bool close(std::uint64_t id, Clock::time_point now);
  // The desktop ids whose withdrawal is due at `now`, and when the next one
  // is, if any is waiting.
  std::vector<std::string> due(Clock::time_point now);
  std::optional<Clock::time_point> next_due() const;

  // The page has gone (its window closed, the process ending): the desktop
  // ids of its notifications, live or leaving, to withdraw at once.
  std::vector<std::string> page_gone(std::string_view page);

  // The engine's id of the live notification a desktop click names, or
  // none: a target that names no live notification of ours is refused.
  std::optional<std::uint64_t> clicked(std::string_view desktop_id) const;

  std::size_t size() const { return live_.size(); }

 private:
  struct Entry {
    std::string page;
    std::string tag;
    std::string desktop_id;
    std::uint64_t order = 0;  // when shown: the lowest goes first
  };
  struct Leaving {
    std::string page;
    std::string tag;
    Clock::time_point due;
  };
  std::optional<std::string> reusable_id(std::string_view page, std::string_view tag);
  void leave(const Entry& entry, Clock::time_point now);
  // Adds `desktop_id` to `taken`, forgetting when it was sent.
  void take(const std::string& desktop_id, std::vector<std::string>& taken);

  std::size_t capacity_;
  std::uint64_t shown_ = 0;
  std::map<std::uint64_t, Entry> live_;
  std::map<std::string, Clock::time_point> sent_;  // desktop id -> last sent
  std::map<std::string, Leaving> leaving_;         // desktop id -> its withdrawal
};

// The activation token a notification server hands over just before the
// click it belongs to (org.freedesktop.Notifications' ActivationToken, then
// ActionInvoked, with the server's id of the notification). The click takes
// the token only when it came for the same notification, and only once.
class ClickTokens {
 public:
  void token(std::uint32_t server_id, std::string token);
  void action_invoked(std::uint32_t server_id);
  // The token for the click being delivered now, if any; forgets it.
  std::optional<std::string> take();

 private:
  std::optional<std::pair<std::uint32_t, std::string>> pending_;
  std::optional<std::uint32_t> invoked_;
};

}  // namespace husk
