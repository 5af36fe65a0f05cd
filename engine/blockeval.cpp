#include "engine/blockeval.h"

#include <algorithm>
#include <utility>
#include <cassert>
#include <unordered_map>

#include "engine/blockeval_x87.h"
#include "engine/errors.h"
#include "engine/parser.h"
#include "engine/primitives.h"

static_assert(sizeof(Extended) == 16, "the x87 programs step through arrays of Extended by 16 bytes");

namespace {

// Calls whose routine draws from the process-wide random generator: their
// values depend on how many draws came before, so on the order of evaluation.
// Every other routine reads its operand cells only. (ARCSIN and ARCCOS clamp
// a copy of their argument, never the cell.)
constexpr const char* kOrderDependentCalls[] = {"RND", "RANDOM"};

// The x87 stack has eight registers; a subtree that needs more is stored into
// an array of its own and read back as a leaf.
constexpr int kX87StackDepth = 8;

// Consecutive arrays a few lines apart, so a load and a store of the same
// point in two arrays never look alike to the 4 KiB store-forwarding check.
constexpr std::size_t kArrayStride = TBlockEvaluator::kBlockSize + 2;

// Calls fused as one x87 instruction: their routine's arithmetic is exactly it
// (SQR is the square primitive; fabsl, and sqrtl, correctly rounded, with the
// invalid operation below 0 that the routine raises).
constexpr uint8_t kFusedAbs = 100;
constexpr uint8_t kFusedSqrt = 101;
struct TFusedCall {
  const char* Name;
  uint8_t Kind;
};
constexpr TFusedCall kFusedCalls[] = {{"SQR", kSquare}, {"ABS", kFusedAbs}, {"SQRT", kFusedSqrt}};

bool IsFusedKind(uint8_t kind) {
  return (kind >= kNegation && kind <= kDivision) || (kind >= kSquare && kind <= kFourthPower) ||
         kind == kFusedAbs || kind == kFusedSqrt;
}

// The exponent the integer-power primitive takes from the constant y: y
// truncated to 64 bits, of which the low 32. False when y is beyond 64 bits
// (the primitive raises there; such a power runs its routine).
bool IntegerExponent(Extended y, int32_t& n) {
  if (!(y >= -9223372036854775808.0L && y < 9223372036854775808.0L)) return false;
  n = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(y))));
  return true;
}

// An operand: the block's variable, a cell read as it is at the start of the
// run (a constant or another variable), or the result of an operation.
struct TSource {
  enum TWhat : uint8_t { kInput, kCell, kNode } What = kCell;
  const Extended* Cell = nullptr;
  int Node = -1;
};

// One operation of the list as the evaluator plans it.
struct TNode {
  uint8_t Kind = 0;
  OperationRoutine Routine = nullptr;
  TSource First, Second;
  bool Fused = false;         // evaluated in x87 programs
  bool ConstantPower = false;  // an integer power of a constant exponent
  int32_t Exponent = 0;       // its exponent
  bool Materialized = false;  // its values go to an array (or to the results)
  int Need = 1;               // x87 registers its fused evaluation needs
  Extended* Array = nullptr;  // none for the last operation: it writes the results
};

// Where a routine step finds an operand of point i: Base[i * Stride], the run's
// inputs when Input.
struct TOperand {
  const Extended* Base = nullptr;
  std::size_t Stride = 0;
  bool Input = false;
};

}  // namespace

// Either an x87 program over the block, or one operation whose routine runs
// once per point on records pointing into the arrays (an integer power of a
// constant exponent: the engine's integer power, point by point).
struct TBlockEvaluator::TStep {
  std::vector<TX87Op> Program;  // empty for a routine step
  std::unique_ptr<TX87Code> Code;  // made at the second run, again when a handler changed
  int Runs = 0;
  OperationRoutine Routine = nullptr;
  bool ConstantPower = false;  // the routine is the integer power's, of this exponent
  int32_t Exponent = 0;
  TOperand First, Second;
  Extended* Result = nullptr;  // none: the results of the run
  std::vector<std::size_t> InputOps, ResultOps;  // program ops that take the run's arrays
};

// A cell operand of a fused op; each run picks the double form when the cell's
// value is a double exactly, the 80-bit load otherwise.
struct TBlockEvaluator::TCellPatch {
  std::size_t Step = 0, Op = 0;
  const Extended* Cell = nullptr;
  const void* CellHandler = nullptr;
  const void* DoubleHandler = nullptr;
  double Value = 0;
};

namespace {

// Plans the list: which operations are fused, which are stored, and the steps.
class TPlanner {
 public:
  explicit TPlanner(std::vector<TNode>& nodes) : FNodes(nodes) {}

  bool IsLeaf(const TSource& s) const { return s.What != TSource::kNode || FNodes[s.Node].Materialized; }
  int Need(const TSource& s) const { return IsLeaf(s) ? 1 : FNodes[s.Node].Need; }

  // Registers for a node whose children are final; a child that would break
  // the x87 stack is stored instead, the larger first.
  void ComputeNeed(int i) {
    TNode& n = FNodes[i];
    for (;;) {
      if (!IsBinaryKind(n.Kind)) {
        n.Need = std::max(Need(n.First), n.Kind == kCube ? 2 : 1);
      } else if (IsLeaf(n.Second) || IsLeaf(n.First)) {
        n.Need = std::max(IsLeaf(n.Second) ? Need(n.First) : Need(n.Second), 2);
      } else {
        const int a = Need(n.First), b = Need(n.Second);
        n.Need = a == b ? a + 1 : std::max(a, b);
      }
      if (n.Need <= kX87StackDepth) return;
      TSource& wider = !IsBinaryKind(n.Kind) || Need(n.First) >= Need(n.Second) ? n.First : n.Second;
      FNodes[wider.Node].Materialized = true;
    }
  }

  // Appends the x87 code that leaves node i's value on top of the stack.
  void Emit(int i, TBlockEvaluator::TStep& step, std::size_t stepIndex,
            std::vector<TBlockEvaluator::TCellPatch>& patches) {
    const TNode& n = FNodes[i];
    if (!IsBinaryKind(n.Kind)) {
      EmitOperand(n.First, step, stepIndex, patches);
      const void* h = n.Kind == kNegation   ? X87NegateHandler()
                      : n.Kind == kSquare   ? X87SquareHandler()
                      : n.Kind == kCube     ? X87CubeHandler()
                      : n.Kind == kFusedAbs ? X87AbsHandler()
                      : n.Kind == kFusedSqrt ? X87SqrtHandler()
                                             : X87FourthHandler();
      step.Program.push_back({h, nullptr});
      return;
    }
    const TX87Binary op = n.Kind == kAddition      ? kX87Add
                          : n.Kind == kSubtraction ? kX87Sub
                          : n.Kind == kMultiplication ? kX87Mul
                                                      : kX87Div;
    if (IsLeaf(n.Second)) {
      EmitOperand(n.First, step, stepIndex, patches);
      EmitLeafOperation(op, n.Second, false, step, stepIndex, patches);
    } else if (IsLeaf(n.First)) {
      EmitOperand(n.Second, step, stepIndex, patches);
      EmitLeafOperation(op, n.First, true, step, stepIndex, patches);
    } else if (Need(n.Second) > Need(n.First)) {
      EmitOperand(n.Second, step, stepIndex, patches);
      EmitOperand(n.First, step, stepIndex, patches);
      step.Program.push_back({X87BinaryHandler(op, kX87Registers, true), nullptr});
    } else {
      EmitOperand(n.First, step, stepIndex, patches);
      EmitOperand(n.Second, step, stepIndex, patches);
      step.Program.push_back({X87BinaryHandler(op, kX87Registers, false), nullptr});
    }
  }

 private:
  void EmitOperand(const TSource& s, TBlockEvaluator::TStep& step, std::size_t stepIndex,
                   std::vector<TBlockEvaluator::TCellPatch>& patches) {
    if (!IsLeaf(s)) {
      Emit(s.Node, step, stepIndex, patches);
      return;
    }
    if (s.What == TSource::kCell) {
      patches.push_back({stepIndex, step.Program.size(), s.Cell, X87LoadHandler(kX87Cell),
                         X87LoadHandler(kX87Double), 0});
      step.Program.push_back({X87LoadHandler(kX87Cell), s.Cell});
      return;
    }
    if (s.What == TSource::kInput) step.InputOps.push_back(step.Program.size());
    step.Program.push_back({X87LoadHandler(kX87Array), s.What == TSource::kNode ? FNodes[s.Node].Array : nullptr});
  }

  void EmitLeafOperation(TX87Binary op, const TSource& s, bool reversed, TBlockEvaluator::TStep& step,
                         std::size_t stepIndex, std::vector<TBlockEvaluator::TCellPatch>& patches) {
    if (s.What == TSource::kCell) {
      patches.push_back({stepIndex, step.Program.size(), s.Cell, X87BinaryHandler(op, kX87Cell, reversed),
                         X87BinaryHandler(op, kX87Double, reversed), 0});
      step.Program.push_back({X87BinaryHandler(op, kX87Cell, reversed), s.Cell});
      return;
    }
    if (s.What == TSource::kInput) step.InputOps.push_back(step.Program.size());
    step.Program.push_back({X87BinaryHandler(op, kX87Array, reversed),
                            s.What == TSource::kNode ? FNodes[s.Node].Array : nullptr});
  }

  std::vector<TNode>& FNodes;
};

}  // namespace

TBlockEvaluator::TBlockEvaluator(const TCustomParser& parser, const std::string& variable) {
  const TOperationList& list = parser.Operations();
  FInputCell = parser.Variables().Find(variable);
  if (list.Empty()) {
    FEmpty = true;
    return;
  }
  if (list.Count() == 1 && list[0].Kind == kValueHolder) {
    FSingleCell = list[0].First;
    return;
  }
  std::vector<std::pair<OperationRoutine, uint8_t>> fusedCalls;
  for (const TFusedCall& c : kFusedCalls)
    if (OperationRoutine r = parser.FunctionsOneParam().Find(c.Name)) fusedCalls.push_back({r, c.Kind});
  std::vector<OperationRoutine> orderDependent;
  for (const char* name : kOrderDependentCalls) {
    if (OperationRoutine r = parser.FunctionsOneParam().Find(name)) orderDependent.push_back(r);
    if (OperationRoutine r = parser.FunctionsTwoParam().Find(name)) orderDependent.push_back(r);
  }

  const std::size_t count = list.Count();
  std::unordered_map<const Extended*, int> writer;
  std::vector<TNode> nodes(count);
  for (std::size_t i = 0; i < count; ++i) {
    const OperationRecord& op = list[i];
    assert(op.Kind != kValueHolder && op.Kind != kNumber && "only a list of one operation holds a value");
    if (std::find(orderDependent.begin(), orderDependent.end(), op.Routine) != orderDependent.end()) {
      FBlockable = false;
      return;
    }
    auto source = [&](const Extended* cell) {
      TSource s;
      if (!cell) return s;
      if (cell == FInputCell) {
        s.What = TSource::kInput;
      } else if (auto w = writer.find(cell); w != writer.end()) {
        s.What = TSource::kNode;
        s.Node = w->second;
      } else {
        s.Cell = cell;
      }
      return s;
    };
    TNode& n = nodes[i];
    n.Kind = op.Kind;
    n.Routine = op.Routine;
    if (op.Kind == kCall1)
      for (const auto& [routine, kind] : fusedCalls)
        if (op.Routine == routine) n.Kind = kind;
    n.First = source(op.First);
    n.Second = IsBinaryKind(op.Kind) ? source(op.Second) : TSource{};
    n.Fused = IsFusedKind(n.Kind);
    // An integer power of a constant exponent (the only kind the compiler
    // builds) takes its exponent once, not at every point.
    if (op.Kind == kIntegerPower && n.Second.What == TSource::kCell && list.OwnsCell(n.Second.Cell))
      n.ConstantPower = IntegerExponent(*n.Second.Cell, n.Exponent);
    writer[op.Result] = static_cast<int>(i);
  }

  // Unfused operations are stored, and so are the operands they read; the
  // last operation writes the results.
  for (std::size_t i = 0; i < count; ++i) {
    TNode& n = nodes[i];
    if (n.Fused) continue;
    n.Materialized = true;
    for (TSource* s : {&n.First, &n.Second})
      if (s->What == TSource::kNode) nodes[s->Node].Materialized = true;
  }
  nodes[count - 1].Materialized = true;
  TPlanner planner(nodes);
  for (std::size_t i = 0; i < count; ++i)
    if (nodes[i].Fused) planner.ComputeNeed(static_cast<int>(i));

  std::size_t stored = 0;
  for (std::size_t i = 0; i + 1 < count; ++i) stored += nodes[i].Materialized;
  FArrays = std::make_unique<Extended[]>(std::max<std::size_t>(stored, 1) * kArrayStride);
  std::size_t next = 0;
  for (std::size_t i = 0; i + 1 < count; ++i)
    if (nodes[i].Materialized) nodes[i].Array = &FArrays[kArrayStride * next++];

  // Steps in list order, so every array is written before it is read;
  // consecutive fused trees share one program.
  for (std::size_t i = 0; i < count; ++i) {
    TNode& n = nodes[i];
    if (!n.Materialized) continue;
    if (!n.Fused) {
      auto operand = [&](const TSource& s) {
        TOperand o;
        if (s.What == TSource::kInput) {
          o.Input = true;
          o.Stride = 1;
        } else if (s.What == TSource::kNode) {
          o.Base = nodes[s.Node].Array;
          o.Stride = 1;
        } else {
          o.Base = s.Cell;
        }
        return o;
      };
      TStep step;
      step.Routine = n.Routine;
      step.ConstantPower = n.ConstantPower;
      step.Exponent = n.Exponent;
      step.First = operand(n.First);
      step.Second = operand(n.Second);
      step.Result = n.Array;
      FSteps.push_back(std::move(step));
      continue;
    }
    if (FSteps.empty() || FSteps.back().Program.empty()) FSteps.emplace_back();
    TStep& step = FSteps.back();
    if (!step.Program.empty()) step.Program.pop_back();  // the end of the tree before
    planner.Emit(static_cast<int>(i), step, FSteps.size() - 1, FPatches);
    if (!n.Array) step.ResultOps.push_back(step.Program.size());
    step.Program.push_back({X87StoreHandler(), n.Array});
    step.Program.push_back({X87EndHandler(), nullptr});
  }
}

TBlockEvaluator::~TBlockEvaluator() = default;

bool TBlockEvaluator::Run(const Extended* inputs, Extended* results, std::size_t count) {
  assert(count <= kBlockSize && "a block holds at most kBlockSize points");
  if (count == 0) return true;
  if (FEmpty || FSingleCell) {
    if (FSingleCell == FInputCell)
      std::copy(inputs, inputs + count, results);
    else
      std::fill(results, results + count, FEmpty ? 0 : *FSingleCell);
    return true;
  }
  for (TCellPatch& p : FPatches) {
    TX87Op& op = FSteps[p.Step].Program[p.Op];
    const Extended v = *p.Cell;
    p.Value = static_cast<double>(v);
    const bool exact = static_cast<Extended>(p.Value) == v;
    const void* handler = exact ? p.DoubleHandler : p.CellHandler;
    if (op.Handler != handler) FSteps[p.Step].Code.reset();
    op.Handler = handler;
    op.Operand = exact ? static_cast<const void*>(&p.Value) : p.Cell;
  }
  try {
    for (TStep& step : FSteps) {
      if (!step.Program.empty()) {
        for (std::size_t i : step.InputOps) step.Program[i].Operand = inputs;
        for (std::size_t i : step.ResultOps) step.Program[i].Operand = results;
        // Machine code from the second run on: making it costs about as much as
        // a few blocks, which a grid of one block would never win back.
        if (!step.Code && X87MachineCodeEnabled() && step.Runs++ > 0)
          step.Code = std::make_unique<TX87Code>(step.Program);
        const uint16_t status = step.Code && step.Code->Ready() ? step.Code->Run(step.Program.data(), count)
                                                                : RunX87Program(step.Program.data(), count);
        if (status & kX87ErrorFlags) return false;
        continue;
      }
      // The routine itself on records pointing into the arrays: the values of
      // the point-by-point run by construction; a raise ends the block.
      const TOperand& a = step.First;
      const TOperand& b = step.Second;
      Extended* first = a.Input ? const_cast<Extended*>(inputs) : const_cast<Extended*>(a.Base);
      Extended* second = b.Input ? const_cast<Extended*>(inputs) : const_cast<Extended*>(b.Base);
      Extended* result = step.Result ? step.Result : results;
      if (step.ConstantPower) {
        // The primitive's own power (the exponent taken as the primitive takes it).
        for (std::size_t i = 0; i < count; ++i) result[i] = IntegerPower(first[i * a.Stride], step.Exponent);
        continue;
      }
      OperationRecord record;
      for (std::size_t i = 0; i < count; ++i) {
        record.First = first + i * a.Stride;
        record.Second = second ? second + i * b.Stride : nullptr;
        record.Result = result + i;
        step.Routine(record);
      }
    }
  } catch (const Exception&) {
    return false;
  }
  return true;
}
