/*
 * Lists a service's origins and URL patterns, bounds page text, and tracks notifications from
 * display to withdrawal. show() files an entry in live_ under the engine's id; close() or an
 * eviction moves it to leaving_ under its desktop id, where due() hands it out or a later show()
 * with the same page and tag takes it back. sent_ keeps when each desktop id was last shown, which
 * sets its earliest withdrawal. The book reads no clock and sets no timer: the caller passes the
 * time in and has to call due() once next_due() is reached.
 */
#include "husk/core/notifications.hpp"

#include <algorithm>

#include "husk/core/origin.hpp"
#include "husk/core/service_site.hpp"
#include "husk/core/url.hpp"

namespace husk {
namespace {

constexpr std::string_view kEllipsis = "\u2026";
constexpr std::string_view kReplacement = "\uFFFD";

// The length of the UTF-8 sequence at the front of `text`, or 0 when it is
// not a valid one (a stray continuation byte, an overlong form, a
// surrogate, a cut sequence).
std::size_t sequence_length(std::string_view text) {
  // Reads the first byte unchecked, so `text` must not be empty.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t least = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2, least = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3, least = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4, least = 0x10000;
  else
    return 0;
  if (text.size() < length) return 0;
  // The shift leaves the lead byte's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4. C3
  // A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::vector<std::string> named_service_origins(std::string_view home_url,
                                               std::string_view parent_domain) {
  std::vector<std::string> origins;
  const auto add = [&](std::string origin) {
    // A home page on the parent domain's own https origin would otherwise be listed twice.
    if (std::find(origins.begin(), origins.end(), origin) == origins.end())
      origins.push_back(std::move(origin));
  };
  if (auto home = parse_url(home_url); home && home->host && !home->host->empty())
    add(home->origin());
  if (const std::string parent = normalized_domain(parent_domain); !parent.empty())
    if (auto url = parse_url("https://" + parent + "/"); url) add(url->origin());
  add(kLocalBase);
  return origins;
}

std::vector<std::string> service_url_patterns(std::string_view home_url,
                                              std::string_view parent_domain) {
  std::vector<std::string> patterns;
  if (auto home = parse_url(home_url); home && home->host && !home->host->empty())
    patterns.push_back(home->scheme + "://" + *home->host + "/*");
  const std::string parent = normalized_domain(parent_domain);
  if (!parent.empty()) patterns.push_back("https://*." + parent + "/*");
  patterns.push_back(std::string(kLocalBase) + "/*");
  return patterns;
}

std::string bounded_text(std::string_view text, std::size_t limit) {
  std::string out;
  std::size_t characters = 0;
  std::size_t room = 0;  // the length of `out` before its last character
  while (!text.empty()) {
    // Tested only while text remains, so a text of exactly `limit` characters comes back uncut.
    // With limit 3, "abcd" reaches here as "abc" with room 2 and becomes "ab" plus the ellipsis,
    // again three characters. Limit 0 has no room even for the ellipsis.
    if (characters == limit) {
      // One character too many: the last one kept gives way to the ellipsis.
      out.resize(room);
      return limit == 0 ? out : out + std::string(kEllipsis);
    }
    room = out.size();
    const std::size_t length = sequence_length(text);
    out += length ? text.substr(0, length) : kReplacement;
    // An invalid sequence costs one byte, not its claimed length, so a valid character right after
    // a cut sequence survives: E2 82 41 gives two replacements and "A".
    text.remove_prefix(length ? length : 1);
    ++characters;
  }
  return out;
}

// ------------------------------------------------------------------ the book

std::optional<std::string> NotificationBook::reusable_id(std::string_view page,
                                                         std::string_view tag) {
  if (tag.empty()) return std::nullopt;
  for (auto it = leaving_.begin(); it != leaving_.end(); ++it) {
    if (it->second.page == page && it->second.tag == tag) {
      std::string id = it->first;
      // Erasing the entry cancels the withdrawal; left in place, due() would later take down the
      // successor that now shows under this id.
      leaving_.erase(it);
      return id;
    }
  }
  for (auto it = live_.begin(); it != live_.end(); ++it) {
    if (it->second.page == page && it->second.tag == tag) {
      // The engine did not close it first: the new one takes its place.
      std::string id = it->second.desktop_id;
      // With the old engine id gone from live_, a late close() for it returns false and leaves the
      // successor alone.
      live_.erase(it);
      return id;
    }
  }
  return std::nullopt;
}

// Shown at 10.0 s and closed at 10.3 s, it is due at 11.0 s; closed at 15 s, it is due at once.
// `entry` is a reference into live_, so callers erase it only afterwards.
void NotificationBook::leave(const Entry& entry, Clock::time_point now) {
  const auto sent = sent_.find(entry.desktop_id);
  const auto settled = sent == sent_.end() ? now : sent->second + kSettleTime;
  leaving_.insert_or_assign(entry.desktop_id,
                            Leaving{entry.page, entry.tag, std::max(now, settled)});
}

NotificationBook::Shown NotificationBook::show(std::uint64_t id, std::string_view page,
                                               std::string_view tag, Clock::time_point now) {
  Shown shown;
  if (auto known = live_.find(id); known != live_.end()) {
    // Shown again (the engine updates a notification in place): the same one.
    shown.desktop_id = known->second.desktop_id;
    // Each showing restarts the settle time, since the desktop has to take in this update too.
    sent_[shown.desktop_id] = now;
    return shown;
  }
  // Counts reused ids as well, so generated ids do not repeat: two showings with one tag share
  // "notification-1", and an untagged third gets "notification-3".
  ++shown_;
  auto desktop_id = reusable_id(page, tag);
  shown.desktop_id = desktop_id ? *desktop_id : "notification-" + std::to_string(shown_);
  live_.emplace(id, Entry{std::string(page), std::string(tag), shown.desktop_id, shown_});
  sent_[shown.desktop_id] = now;
  // Runs after the insertion; the newcomer has the highest order and is therefore the last
  // candidate for eviction.
  while (live_.size() > capacity_) {
    auto oldest = std::min_element(live_.begin(), live_.end(), [](const auto& a, const auto& b) {
      return a.second.order < b.second.order;
    });
    shown.evicted.push_back(oldest->first);
    leave(oldest->second, now);
    live_.erase(oldest);
  }
  return shown;
}

bool NotificationBook::close(std::uint64_t id, Clock::time_point now) {
  auto it = live_.find(id);
  if (it == live_.end()) return false;
  leave(it->second, now);
  live_.erase(it);
  return true;
}

// Called from inside erase_if over live_ or leaving_, so it touches only sent_ and leaves the
// erasing to the caller.
void NotificationBook::take(const std::string& desktop_id, std::vector<std::string>& taken) {
  taken.push_back(desktop_id);
  sent_.erase(desktop_id);
}

std::vector<std::string> NotificationBook::due(Clock::time_point now) {
  std::vector<std::string> due;
  std::erase_if(leaving_, [&](const auto& item) {
    if (item.second.due > now) return false;
    take(item.first, due);
    return true;
  });
  return due;
}

std::optional<NotificationBook::Clock::time_point> NotificationBook::next_due() const {
  std::optional<Clock::time_point> next;
  // leaving_ is sorted by desktop id, not by time, hence the full scan.
  for (const auto& [desktop_id, leaving] : leaving_)
    if (!next || leaving.due < *next) next = leaving.due;
  return next;
}

std::vector<std::string> NotificationBook::page_gone(std::string_view page) {
  std::vector<std::string> gone;
  std::erase_if(live_, [&](const auto& item) {
    // The settle time is not waited for here, and a close() that arrives later for one of these
    // finds nothing and returns false.
    if (item.second.page != page) return false;
    take(item.second.desktop_id, gone);
    return true;
  });
  // Those already leaving go now too.
  std::erase_if(leaving_, [&](const auto& item) {
    if (item.second.page != page) return false;
    take(item.first, gone);
    return true;
  });
  return gone;
}

std::optional<std::uint64_t> NotificationBook::clicked(std::string_view desktop_id) const {
  // Searches live_ alone: a click on a notification already waiting for withdrawal yields nothing.
  for (const auto& [id, entry] : live_)
    if (entry.desktop_id == desktop_id) return id;
  return std::nullopt;
}

// --------------------------------------------------------------- click tokens

void ClickTokens::token(std::uint32_t server_id, std::string token) {
  // A newer token replaces one that no click has taken.
  pending_.emplace(server_id, std::move(token));
}

void ClickTokens::action_invoked(std::uint32_t server_id) { invoked_ = server_id; }

std::optional<std::string> ClickTokens::take() {
  std::optional<std::string> token;
  if (pending_ && invoked_ && pending_->first == *invoked_) token = std::move(pending_->second);
  // Both halves are cleared even on a mismatch: a token for 7 with an action on 8 yields nothing,
  // and neither can pair with a later click.
  pending_.reset();
  invoked_.reset();
  return token;
}

}  // namespace husk
