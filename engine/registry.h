#pragma once
// Name registries of the parser: (name, pointer) pairs kept sorted by name and
// searched by bisection, names compared without regard to ASCII case.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/extended.h"
#include "engine/operations.h"

// <0, 0, >0 like strcmp, letters a..z folded to upper case.
int CompareNames(std::string_view a, std::string_view b);

template <typename TPointer>
class TNameRegistry {
 public:
  struct TEntry {
    std::string Name;
    TPointer Pointer;
  };

  // Position of name, or -1.
  int IndexOf(std::string_view name) const {
    int lo = 0, hi = static_cast<int>(FEntries.size()) - 1;
    while (lo <= hi) {
      int mid = (lo + hi) / 2;
      int c = CompareNames(FEntries[mid].Name, name);
      if (c == 0) return mid;
      if (c < 0)
        lo = mid + 1;
      else
        hi = mid - 1;
    }
    return -1;
  }
  // The pointer stored with name, or nullptr.
  TPointer Find(std::string_view name) const {
    int i = IndexOf(name);
    return i < 0 ? nullptr : FEntries[i].Pointer;
  }
  int Count() const { return static_cast<int>(FEntries.size()); }
  const TEntry& operator[](int i) const { return FEntries[i]; }
  const std::vector<TEntry>& Entries() const { return FEntries; }
  void Clear() { FEntries.clear(); }

 protected:
  // False when the name is present (nothing inserted; its position in index).
  bool Insert(const std::string& name, TPointer pointer, int& index) {
    int lo = 0, hi = static_cast<int>(FEntries.size());
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (CompareNames(FEntries[mid].Name, name) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    index = lo;
    if (lo < static_cast<int>(FEntries.size()) && CompareNames(FEntries[lo].Name, name) == 0) return false;
    FEntries.insert(FEntries.begin() + lo, TEntry{name, pointer});
    return true;
  }
  std::vector<TEntry> FEntries;
};

// Variables: adding a known name re-points it at the cell given last.
class TVariableRegistry : public TNameRegistry<Extended*> {
 public:
  void Add(const std::string& name, Extended* cell);
};

inline constexpr const char* kDuplicateNameMessage = "String list does not allow duplicates";

// Functions: adding a known name raises EMathParserError and changes nothing.
class TFunctionRegistry : public TNameRegistry<OperationRoutine> {
 public:
  void Add(const std::string& name, OperationRoutine routine);
};
