#include "engine/compiler.h"

#include <cassert>
#include <vector>

#include "engine/errors.h"
#include "engine/numberformat.h"

namespace {

// A cell reference while building: a variable's own cell, or an index into the
// cells the list will own.
struct TCellRef {
  Extended* Variable = nullptr;
  int Cell = -1;
  bool None() const { return !Variable && Cell < 0; }
};

struct TBuildOperation {
  uint8_t Kind;
  OperationRoutine Routine;
  TCellRef First, Second, Result;
};

struct TTerm {
  std::string_view Text;
  std::string_view Left = " ", Right = " ";
  uint8_t Kind = 0;
  int Level = 0, Slot = 1, Side = 1;
  int LeftTerm = -1, RightTerm = -1, Parent = -1;
  OperationRoutine Routine = nullptr;  // of a call, found with the name
};

std::string Format(const char* pattern, std::string_view a) {
  std::string out;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      out += a;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

std::string Format(const char* pattern, std::string_view a, std::string_view b) {
  std::string out;
  bool first = true;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      out += first ? a : b;
      first = false;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

class TCompiler {
 public:
  TCompiler(TRecognizers& recognizers, bool& errorFlag) : R(recognizers), FErrorFlag(errorFlag) {
    for (auto& level : FTable)
      for (int& entry : level) entry = -1;
  }

  void Run(const std::string& text, TOperationList& list);

 private:
  int NewCell(Extended value) {
    FCells.push_back(value);
    return static_cast<int>(FCells.size()) - 1;
  }
  // The operation at (level, slot) takes ref as its operand on side.
  void SetOperand(int level, int slot, int side, TCellRef ref) {
    TBuildOperation& op = FOps[FTable[level][slot]];
    (side == 1 ? op.First : op.Second) = ref;
  }
  void Classify(int termIndex);
  // The slot at level g for an operand term, with the two limits.
  int Reserve(int g);
  int PushOperandTerm(int parent, std::string_view text, int g, int k, int side);
  void CreateFirstOperand(int termIndex);
  void CreateSecondOperand(int termIndex);
  void Finish(TOperationList& list);

  TRecognizers& R;
  bool& FErrorFlag;
  std::vector<TTerm> FTerms;
  std::vector<TBuildOperation> FOps;
  std::vector<Extended> FCells;
  int FTable[kMaxLevel + 1][kMaxSlots + 1];
  int FCounts[kMaxLevel + 1] = {};
  int FDeepest = 0;
};

void TCompiler::Classify(int termIndex) {
  TTerm& t = FTerms[termIndex];
  TClassification c = R.Classify(t.Text);
  t.Left = c.Left;
  t.Right = c.Right;
  if (!c.Accepted) {
    // Only the whole text can fail here: every operand text was accepted by the
    // check that produced it.
    FErrorFlag = true;
    if (t.Left != " " || t.Right != " ") throw ESyntaxError(Format(kSyntaxErrorPiecesMessage, t.Left, t.Right));
    throw ESyntaxError(Format(kSyntaxErrorMessage, t.Text));
  }
  t.Kind = c.Kind;
  t.Routine = c.Routine;
  if (c.Kind == kValueHolder) SetOperand(t.Level, t.Slot, t.Side, TCellRef{c.Cell, -1});
  if (c.Kind == kNumber) SetOperand(t.Level, t.Slot, t.Side, TCellRef{nullptr, NewCell(c.Value)});
}

int TCompiler::Reserve(int g) {
  if (g > kMaxLevel) {
    FErrorFlag = true;
    throw ETooManyNestings(kTooManyNestingsMessage);
  }
  if (g > FDeepest) FDeepest = g;
  int k = FCounts[g] + 1;
  if (k > kMaxSlots) {
    FErrorFlag = true;
    throw EExpressionTooComplex(kTooComplexMessage);
  }
  return k;
}

// Files a new operand term of FTerms[parent] at level g, slot k; returns its index.
int TCompiler::PushOperandTerm(int parent, std::string_view text, int g, int k, int side) {
  TTerm operand;
  operand.Text = text;
  operand.Level = g;
  operand.Slot = k;
  operand.Side = side;
  operand.Parent = parent;
  FTerms.push_back(operand);
  return static_cast<int>(FTerms.size()) - 1;
}

void TCompiler::CreateFirstOperand(int termIndex) {
  const TTerm& t = FTerms[termIndex];
  const uint8_t kind = t.Kind;
  const int g = t.Level + 1;
  const int k = Reserve(g);
  OperationRoutine routine = (kind == kCall1 || kind == kCall2) ? t.Routine : nullptr;
  FOps.push_back(TBuildOperation{kind, routine, {}, {}, {}});
  FTable[g][k] = static_cast<int>(FOps.size()) - 1;
  // The result cell of the sub-expression is the operand its user reads.
  TCellRef result{nullptr, NewCell(0)};
  FOps.back().Result = result;
  SetOperand(t.Level, t.Slot, t.Side, result);
  const int operand = PushOperandTerm(termIndex, FTerms[termIndex].Left, g, k, 1);
  FTerms[termIndex].LeftTerm = operand;
  // A binary kind keeps the slot reserved until its second operand is created.
  if (IsUnaryKind(kind)) ++FCounts[g];
}

void TCompiler::CreateSecondOperand(int termIndex) {
  if (!IsBinaryKind(FTerms[termIndex].Kind)) throw EParserInternalError(kInternalErrorMessage);
  const int g = FTerms[termIndex].Level + 1;
  const int k = Reserve(g);
  const int operand = PushOperandTerm(termIndex, FTerms[termIndex].Right, g, k, 2);
  FTerms[termIndex].RightTerm = operand;
  ++FCounts[g];
}

void TCompiler::Run(const std::string& text, TOperationList& list) {
  std::string root;
  root.reserve(text.size());
  for (char c : text) root += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  size_t b = root.find_first_not_of(' ');
  if (b == std::string::npos) {
    root.clear();
  } else {
    root.erase(root.find_last_not_of(' ') + 1);
    root.erase(0, b);
  }
  if (root.find(' ') != std::string::npos) throw EExpressionHasBlanks(kHasBlanksMessage);
  if (!BracketsBalance(root)) throw EMissMatchingBracket(kMissingBracketsMessage);
  std::string_view rootText = R.Start(std::move(root));
  std::string_view inside;
  while (R.Bracketed(rootText, inside)) rootText = inside;

  FCounts[0] = 1;
  FOps.push_back(TBuildOperation{kValueHolder, nullptr, {}, {}, {}});  // the value holder
  FTable[0][1] = 0;
  TTerm rootTerm;
  rootTerm.Text = rootText;
  FTerms.push_back(rootTerm);

  // Depth first, the whole first operand before the second; terms are kept on a
  // stack, so a finished subtree is dropped by trimming it.
  int current = 0;
  for (;;) {
    if (FTerms[current].LeftTerm < 0) Classify(current);
    uint8_t kind = FTerms[current].Kind;
    if (kind >= kNegation) {
      if (FTerms[current].LeftTerm < 0)
        CreateFirstOperand(current);
      else
        CreateSecondOperand(current);
    }
    const TTerm& t = FTerms[current];
    if (t.LeftTerm >= 0) {
      current = t.RightTerm >= 0 ? t.RightTerm : t.LeftTerm;
      continue;
    }
    if (current == 0) break;  // a single variable or number
    // Climb to the nearest binary term still without its second operand.
    for (;;) {
      FTerms.resize(current + 1);  // its operand terms are finished
      current = FTerms[current].Parent;
      const TTerm& up = FTerms[current];
      if (current == 0 || (IsBinaryKind(up.Kind) && up.RightTerm < 0)) break;
    }
    if (current != 0) continue;
    const TTerm& top = FTerms[0];
    if (IsUnaryKind(top.Kind) || top.RightTerm >= 0) break;
  }
  Finish(list);
}

void TCompiler::Finish(TOperationList& list) {
  // Deepest level first, slots in order: every operation after those whose
  // results it reads; the operation of the whole text last.
  std::vector<int> order;
  if (FDeepest == 0) {
    TBuildOperation& holder = FOps[0];
    holder.Result = holder.First;
    order.push_back(0);
  } else {
    for (int level = FDeepest; level >= 1; --level)
      for (int slot = 1; slot <= FCounts[level]; ++slot) order.push_back(FTable[level][slot]);
  }
  auto cells = std::make_unique<Extended[]>(FCells.size());
  for (size_t i = 0; i < FCells.size(); ++i) cells[i] = FCells[i];
  auto resolve = [&](const TCellRef& ref) -> Extended* {
    if (ref.Variable) return ref.Variable;
    return ref.Cell >= 0 ? &cells[ref.Cell] : nullptr;
  };
  auto ops = std::make_unique<OperationRecord[]>(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const TBuildOperation& b = FOps[order[i]];
    assert(!b.Result.None() && "every operation writes a result cell");
    ops[i].First = resolve(b.First);
    ops[i].Second = resolve(b.Second);
    ops[i].Result = resolve(b.Result);
    ops[i].Routine = b.Routine;
    ops[i].Kind = b.Kind;
  }
  list.Assign(std::move(ops), order.size(), std::move(cells), FCells.size());
}

}  // namespace

void CompileExpressionWith(TRecognizers& recognizers, const std::string& text, TOperationList& list,
                           bool& errorFlag) {
  errorFlag = false;
  list.Release();
  TCompiler compiler(recognizers, errorFlag);
  compiler.Run(text, list);
}

void CompileExpression(const std::string& text, const TVariableRegistry& variables,
                       const TFunctionRegistry& functions1, const TFunctionRegistry& functions2,
                       bool pascalNumberformat, TOperationList& list, bool& errorFlag) {
  // The separator is the process-wide one (see FormatSettings): literals read
  // with the flag clear follow the user's locale, as every other number does.
  TGrammar grammar{variables, functions1, functions2, pascalNumberformat, FormatSettings().DecimalSeparator};
  auto recognizers = MakeFastRecognizers(grammar);
  CompileExpressionWith(*recognizers, text, list, errorFlag);
}
