#include "engine/operations.h"

void TOperationList::Assign(std::unique_ptr<OperationRecord[]> ops, size_t count,
                            std::unique_ptr<Extended[]> cells, size_t cellCount) {
  Release();
  FOps = std::move(ops);
  FCount = count;
  FCells = std::move(cells);
  FCellCount = cellCount;
  for (size_t i = 0; i < FCount; ++i) FOps[i].Next = i + 1 < FCount ? &FOps[i + 1] : nullptr;
}

void TOperationList::Release() {
  // The cells live in one block owned by the list, so each is freed exactly once
  // however many operations share it; variable cells are never in that block.
  FOps.reset();
  FCount = 0;
  FCells.reset();
  FCellCount = 0;
}
