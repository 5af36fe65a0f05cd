// The generator's sequence from the start of a process: in a binary of its own,
// so no other test has drawn before.
#include <gtest/gtest.h>

#include "engine/functions.h"
#include "engine/parser.h"

TEST(RandomFromProcessStart, FirstDrawsOfARun) {
  EXPECT_EQ(EngineRandomState(), 0u) << "never seeded";
  TExParser p(nullptr);
  p.SetExpression("RANDOM(0)");
  EXPECT_EQ(p.Value(), 0x1p-32L);
  EXPECT_EQ(static_cast<double>(p.Value()), 0.031379939522594213) << "134775814 / 2^32";
  TExParser q(nullptr);
  q.SetExpression("RND(10)+RANDOM(X)");
  Extended third = 10 * ((134775814u * 134775813u + 1u) * 0x1p-32L);
  uint32_t fourthState = (134775814u * 134775813u + 1u) * 134775813u + 1u;
  EXPECT_EQ(q.Value(), third + fourthState * 0x1p-32L) << "both parsers share the sequence";
}
