/*
 * Supplies the one name order that both insertion and bisection rely on, and each registry's
 * answer to a name already present.
 */
#include "engine/registry.h"

#include "engine/errors.h"

namespace {
inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
}  // namespace

int CompareNames(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Compared unsigned, so bytes above 127 sort after ASCII even where char is signed.
    unsigned char x = static_cast<unsigned char>(Upper(a[i]));
    unsigned char y = static_cast<unsigned char>(Upper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // A prefix sorts first: "SIN" before "sinh".
  return a.size() < b.size() ? -1 : 1;
}

void TVariableRegistry::Add(const std::string& name, Extended* cell) {
  int index;
  // The entry keeps its first spelling; only its pointer changes.
  if (!Insert(name, cell, index)) FEntries[index].Pointer = cell;
}

void TFunctionRegistry::Add(const std::string& name, OperationRoutine routine) {
  int index;
  if (!Insert(name, routine, index)) throw EMathParserError(kDuplicateNameMessage);
}
