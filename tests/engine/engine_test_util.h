#pragma once
// Small helpers of the engine tests: compile and evaluate in one call, the
// outcome of a text as one comparable string, and a fixture for the number format.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/numberformat.h"
#include "engine/parser.h"

// For tests that change the process-wide number format: it is restored after
// the test however the test ends, a failed ASSERT included.
class TNumberFormatTest : public ::testing::Test {
 protected:
  void TearDown() override { FormatSettings() = FSaved; }

 private:
  const TFormatSettings FSaved = FormatSettings();
};

// "value" formatted like zephal-cli eval, or "Class: message" of what was raised.
inline std::string Outcome(TExParser& p, const std::string& text) {
  try {
    p.SetExpression(text);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.21Lg", p.Value());
    return buf;
  } catch (const Exception& e) {
    return std::string(e.ClassName()) + ": " + e.what();
  }
}

inline std::string Str(Extended v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.21Lg", v);
  return buf;
}
