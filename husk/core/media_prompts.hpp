#pragma once
// The camera and microphone prompts of one window: one on screen at a time,
// however often or fast the page asks. Requests are held here while they
// wait and handed back with what to do with them; the GTK side shows the
// prompts and answers the engine.
//
// A request that asks what the prompt on screen (or one already waiting)
// asks is answered with it: the user has been asked that question and
// expects the answer to stand, not to meet it again as many times as the
// page asked. A request that asks something else waits its turn, so each
// question the user answers is the one the prompt shows.
#include <algorithm>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace husk {

// What a request asks, in the terms its prompt puts to the user.
struct MediaAsk {
  std::string site;  // as the prompt names it
  bool camera = false;
  bool microphone = false;
  bool operator==(const MediaAsk&) const = default;
};

template <class Request>
class MediaPromptQueue {
 public:
  // Requests held at once, on screen and waiting. A page asking in a loop
  // costs no more than this: past it, requests are refused as they come.
  static constexpr std::size_t kMostHeld = 32;

  enum class Arrival {
    Show,     // nothing was on screen: show its prompt now
    Joined,   // answered with a prompt that asks the same
    Waiting,  // waits for a prompt of its own, after those before it
    Refused,  // too many held: deny it now; it is not kept
  };

  Arrival arrive(Request request, MediaAsk ask) {
    if (held_ >= kMostHeld) return Arrival::Refused;
    ++held_;
    const auto same = std::find_if(groups_.begin(), groups_.end(),
                                   [&](const Group& group) { return group.ask == ask; });
    if (same != groups_.end()) {
      same->requests.push_back(std::move(request));
      return Arrival::Joined;
    }
    groups_.push_back(Group{std::move(ask), {}});
    groups_.back().requests.push_back(std::move(request));
    return groups_.size() == 1 ? Arrival::Show : Arrival::Waiting;
  }

  struct Answered {
    std::vector<Request> requests;  // the user's answer is theirs
    std::optional<MediaAsk> next;   // the prompt to show now, if any
  };

  // The user has answered the prompt on screen (nothing when none is).
  Answered answer() {
    Answered answered;
    if (groups_.empty()) return answered;
    answered.requests = std::move(groups_.front().requests);
    groups_.pop_front();
    held_ -= answered.requests.size();
    if (!groups_.empty()) answered.next = groups_.front().ask;
    return answered;
  }

  // The page that asked has gone: every request held, to be denied. No
  // prompt is on screen after.
  std::vector<Request> drop_all() {
    std::vector<Request> dropped;
    for (auto& group : groups_)
      for (auto& request : group.requests) dropped.push_back(std::move(request));
    groups_.clear();
    held_ = 0;
    return dropped;
  }

  // What the prompt on screen asks, if one is.
  const MediaAsk* shown() const { return groups_.empty() ? nullptr : &groups_.front().ask; }

 private:
  struct Group {
    MediaAsk ask;
    std::vector<Request> requests;
  };
  std::deque<Group> groups_;  // the first is on screen
  std::size_t held_ = 0;
};

}  // namespace husk
