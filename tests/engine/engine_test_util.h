#pragma once
// Small helpers of the engine tests: compile and evaluate in one call, and the
// outcome of a text as one comparable string.
#include <cstdio>
#include <string>

#include "engine/parser.h"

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
