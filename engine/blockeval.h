#pragma once
// One compiled list run over a block of values of one variable at once, with
// the values the point-by-point run gives, bit for bit.
//
// Runs of the arithmetic kinds are fused: each point's intermediate values stay
// in x87 registers (rounded to 64-bit mantissas by the control word, like every
// store to a cell), and the error flags are tested once per block. The other
// kinds run their own routine over the block. A block that raises or flags
// anything is not trusted: Run says so, and the caller evaluates that block
// point by point, which gives the error, its class and its point exactly.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/extended.h"
#include "engine/operations.h"

class TCustomParser;

class TBlockEvaluator {
 public:
  static constexpr std::size_t kBlockSize = 256;

  // The parser's current list, the values of the named variable coming in
  // blocks; every other cell is read as it is when Run starts. The list must
  // not change while the evaluator lives.
  TBlockEvaluator(const TCustomParser& parser, const std::string& variable);
  ~TBlockEvaluator();
  TBlockEvaluator(const TBlockEvaluator&) = delete;
  TBlockEvaluator& operator=(const TBlockEvaluator&) = delete;

  // False when the results depend on the order of evaluation (the random
  // generator): such a text runs point by point only.
  bool Blockable() const { return FBlockable; }

  // results[i] := the list's value with the variable at inputs[i], for
  // i < count <= kBlockSize. False when a point raised or may have raised an
  // error; results are then meaningless. The parser's cells are not written.
  bool Run(const Extended* inputs, Extended* results, std::size_t count);

  struct TStep;
  struct TCellPatch;

 private:
  bool FBlockable = true;
  bool FEmpty = false;
  const Extended* FSingleCell = nullptr;  // a list of one value holder: its cell
  const Extended* FInputCell = nullptr;
  std::vector<TStep> FSteps;
  std::vector<TCellPatch> FPatches;
  std::unique_ptr<Extended[]> FArrays;  // one block per materialized operation
};
