// One camera and microphone prompt on screen at a time: what each request
// meets, what an answer answers, and what is left when the page goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "husk/core/media_prompts.hpp"

namespace {

using Queue = husk::MediaPromptQueue<int>;
using Arrival = Queue::Arrival;

// The three asks of one site differ only in their two flags, and kOtherSite differs from
// kMicrophone only in its host, so a test can change one part of the question at a time.
const husk::MediaAsk kMicrophone{"www.quillon.net", false, true};
const husk::MediaAsk kCamera{"www.quillon.net", true, false};
const husk::MediaAsk kBoth{"www.quillon.net", true, true};
const husk::MediaAsk kOtherSite{"evil.example", false, true};

// One arrival and the outcome expected of it. The queue holds plain ints here, so a test can tell
// by number which requests come back.
struct Step {
  int request;
  husk::MediaAsk ask;
  Arrival arrival;
};

TEST(MediaPrompts, EachRequestWaitsForAPromptOfItsQuestion) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"the first is shown", {{1, kMicrophone, Arrival::Show}}},
      {"the same question joins the prompt on screen",
       {{1, kMicrophone, Arrival::Show}, {2, kMicrophone, Arrival::Joined}}},
      {"another device waits its turn",
       {{1, kMicrophone, Arrival::Show},
        {2, kCamera, Arrival::Waiting},
        {3, kBoth, Arrival::Waiting}}},
      {"another site waits its turn",
       {{1, kMicrophone, Arrival::Show}, {2, kOtherSite, Arrival::Waiting}}},
      {"the same question joins one that waits",
       {{1, kMicrophone, Arrival::Show},
        {2, kCamera, Arrival::Waiting},
        {3, kCamera, Arrival::Joined}}},
  };
  for (const auto& c : cases) {
    Queue queue;
    for (const auto& step : c.steps)
      EXPECT_EQ(queue.arrive(step.request, step.ask), step.arrival)
          << c.what << ": " << step.request;
    // An assertion that stops the test, because the line below dereferences the pointer.
    ASSERT_NE(queue.shown(), nullptr) << c.what;
    // Later arrivals must not take the screen: after 1, 2 and 3 of "another device waits its turn"
    // the microphone question is still the one shown.
    EXPECT_EQ(*queue.shown(), c.steps.front().ask) << c.what;
  }
}

TEST(MediaPrompts, AnAnswerAnswersItsQuestionAndBringsOnTheNext) {
  Queue queue;
  // The two questions arrive interleaved, so an answer has to gather its requests by question: 1
  // and 3 belong together although 2 came between them.
  queue.arrive(1, kMicrophone);
  queue.arrive(2, kCamera);
  queue.arrive(3, kMicrophone);
  queue.arrive(4, kCamera);

  auto first = queue.answer();
  EXPECT_EQ(first.requests, (std::vector<int>{1, 3}));
  ASSERT_TRUE(first.next);
  // The queue has already moved on when answer() returns: next and shown() name the same question,
  // and no further call is needed to bring it up.
  EXPECT_EQ(*first.next, kCamera);
  ASSERT_NE(queue.shown(), nullptr);
  EXPECT_EQ(*queue.shown(), kCamera);

  auto second = queue.answer();
  EXPECT_EQ(second.requests, (std::vector<int>{2, 4}));
  EXPECT_FALSE(second.next);
  EXPECT_EQ(queue.shown(), nullptr);
  // Asked again after the last answer: a prompt again.
  EXPECT_EQ(queue.arrive(5, kMicrophone), Arrival::Show);
}

TEST(MediaPrompts, AnAnswerWithNothingOnScreenAnswersNothing) {
  Queue queue;
  const auto answered = queue.answer();
  EXPECT_TRUE(answered.requests.empty());
  EXPECT_FALSE(answered.next);
}

TEST(MediaPrompts, WhenThePageGoesEveryHeldRequestIsHandedBackAndNothingIsShown) {
  Queue queue;
  queue.arrive(1, kMicrophone);
  queue.arrive(2, kCamera);
  queue.arrive(3, kMicrophone);
  // Grouped by question and not by arrival: the prompt on screen gives back 1 and 3 first, then
  // the waiting one gives back 2.
  EXPECT_EQ(queue.drop_all(), (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(queue.shown(), nullptr);
  EXPECT_TRUE(queue.answer().requests.empty());
  EXPECT_EQ(queue.arrive(4, kCamera), Arrival::Show);
}

TEST(MediaPrompts, AFloodIsRefusedPastWhatIsHeldAndRoomReturnsAsRequestsAreAnswered) {
  // The limit counts requests, not prompts. With same set they pile up on one prompt; otherwise
  // each has a site, and so a prompt, of its own.
  for (const bool same : {true, false}) {
    Queue queue;
    int next = 0;
    const auto ask_for = [&](int i) {
      return same ? kMicrophone : husk::MediaAsk{"site" + std::to_string(i), false, true};
    };
    for (std::size_t held = 0; held < Queue::kMostHeld; ++held, ++next)
      EXPECT_NE(queue.arrive(next, ask_for(next)), Arrival::Refused) << same << " " << next;
    for (int extra = 0; extra < 100; ++extra, ++next)
      EXPECT_EQ(queue.arrive(next, ask_for(next)), Arrival::Refused) << same << " " << next;
    // The refused are not held: the page's end hands back only the others.
    const auto answered = queue.answer();
    // One answer frees everything in the first case but a single place in the second, and that one
    // place must be enough for the next arrival.
    EXPECT_EQ(answered.requests.size(), same ? Queue::kMostHeld : 1) << same;
    EXPECT_NE(queue.arrive(next, ask_for(next)), Arrival::Refused) << same;
    // The newcomer is held too: 0 + 1 requests when the answer emptied the queue, kMostHeld - 1 +
    // 1 when it took only one.
    EXPECT_EQ(queue.drop_all().size(), same ? 1 : Queue::kMostHeld) << same;
  }
}

}  // namespace
