// The default window icon as the program hands it to the shell: a 32x32
// opaque RGBA picture of a gold ring on white around a C open to the right.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "fixtures.hpp"

namespace {

struct Pixel {
  int r, g, b, a;
};

class WindowIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    icon_ = fixtures::program_manifest().default_window_icon;
    ASSERT_FALSE(HasFailure());
  }

  Pixel at(int x, int y) const {
    const auto* p = icon_.rgba.data() + (static_cast<std::size_t>(y) * 32 + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }

  // Gold has little blue, white has all of it: halfway between the two
  // tells the mark from the ground, edge pixels included.
  bool marked(int x, int y) const { return at(x, y).b < (255 + 40) / 2; }

  // The runs of ground ('.') and mark ('#') met along a row or a column.
  std::string runs(bool along_row, int index) const {
    std::string out;
    for (int i = 0; i < 32; ++i) {
      const char c = (along_row ? marked(i, index) : marked(index, i)) ? '#' : '.';
      if (out.empty() || out.back() != c) out += c;
    }
    return out;
  }

  husk::Icon icon_;
};

TEST_F(WindowIcon, IsThirtyTwoSquareAndOpaque) {
  ASSERT_EQ(icon_.width, 32u);
  ASSERT_EQ(icon_.height, 32u);
  ASSERT_EQ(icon_.rgba.size(), 4096u);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(at(x, y).a, 255) << x << "," << y;
}

TEST_F(WindowIcon, ColoursStayBetweenWhiteAndGold) {
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) {
    const Pixel p = at(x, y);
    EXPECT_TRUE(p.r == 255 && p.g == 255 && p.b == 255) << "corner " << x << "," << y;
  }
  int gold = 0;
  Pixel darkest{255, 255, 255, 255};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const Pixel p = at(x, y);
      // Warm hues only: a swapped channel order turns gold blue.
      ASSERT_TRUE(p.r >= p.g && p.g >= p.b) << x << "," << y;
      if (std::abs(p.r - 210) <= 12 && std::abs(p.g - 166) <= 12 && std::abs(p.b - 40) <= 24)
        ++gold;
      if (p.r + p.g + p.b < darkest.r + darkest.g + darkest.b) darkest = p;
    }
  EXPECT_GT(gold, 32 * 32 / 8) << "too little of the picture is gold";
  EXPECT_GE(darkest.r, 182);
  EXPECT_GE(darkest.g, 126);
  EXPECT_GE(darkest.b, 0);
  // The darkest shade is used, not only approached by blending with white.
  EXPECT_LE(darkest.r + darkest.g + darkest.b, 182 + 126 + 0 + 24);
}

// Lines through the middle cross the ring twice and show the C's shape:
// across, one upright bar and the mouth running into the ring on the right;
// down, the C's top and bottom bars with the white counter between them.
TEST_F(WindowIcon, RingEnclosesACOpenToTheRight) {
  struct Line {
    const char* what;
    bool along_row;
    int index;
    const char* expected;
  };
  const Line lines[] = {
      {"middle row", true, 16, ".#.#.#."},
      {"row above middle", true, 15, ".#.#.#."},
      {"middle column", false, 16, ".#.#.#.#."},
      {"column right of middle", false, 17, ".#.#.#.#."},
      {"top row", true, 0, "."},
      {"left column", false, 0, "."},
  };
  for (const Line& line : lines)
    EXPECT_EQ(runs(line.along_row, line.index), line.expected) << line.what;
  // The upright bar is on the left: the mouth is the side without one.
  EXPECT_TRUE(marked(10, 16));
  EXPECT_FALSE(marked(21, 16));
}

}  // namespace
