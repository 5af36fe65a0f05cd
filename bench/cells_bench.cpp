// Where the engine's time per operation goes. The engine's own compiled list is
// mirrored, operation for operation and cell for cell, into lists that differ in
// one design choice each: 80-bit cells without the finiteness check, and 64-bit
// cells with and without it. The same walk (one indirect call per operation) runs
// them all, so the differences are the cost of the cell format and of the check.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "bench/benchmain.h"
#include "bench/inputs.h"
#include "engine/parser.h"

namespace {

template <typename TCell>
struct TMirrorOp {
  const TCell* First;
  const TCell* Second;
  TCell* Result;
  void (*Routine)(const TMirrorOp&);
};

template <typename TCell, bool Check>
struct TMirrorPrimitives {
  using Op = TMirrorOp<TCell>;
  static TCell Checked(TCell r) {
    if constexpr (Check) {
      if (!(__builtin_fabsl(r) <= static_cast<TCell>(std::numeric_limits<TCell>::max()))) [[unlikely]]
        throw std::overflow_error("not finite");
    }
    return r;
  }
  static void Empty(const Op&) {}
  static void Add(const Op& op) { *op.Result = Checked(*op.First + *op.Second); }
  static void Sub(const Op& op) { *op.Result = Checked(*op.First - *op.Second); }
  static void Mul(const Op& op) { *op.Result = Checked(*op.First * *op.Second); }
  static void Div(const Op& op) {
    if (*op.Second == 0) throw std::domain_error("division by zero");
    *op.Result = Checked(*op.First / *op.Second);
  }
  static void Square(const Op& op) {
    TCell x = *op.First;
    *op.Result = Checked(x * x);
  }
  static void Cube(const Op& op) {
    TCell x = *op.First;
    *op.Result = Checked(x * x * x);
  }
  static void Fourth(const Op& op) {
    TCell x = *op.First, s = x * x;
    *op.Result = Checked(s * s);
  }
  static void IntPower(const Op& op) {
    unsigned m = static_cast<unsigned>(*op.Second);
    TCell r = 1, s = *op.First;
    for (;;) {
      if (m & 1u) r = r * s;
      m >>= 1;
      if (!m) break;
      s = s * s;
    }
    *op.Result = Checked(r);
  }
  static void (*Of(uint8_t kind))(const Op&) {
    switch (kind) {
      case kAddition: return Add;
      case kSubtraction: return Sub;
      case kMultiplication: return Mul;
      case kDivision: return Div;
      case kSquare: return Square;
      case kCube: return Cube;
      case kFourthPower: return Fourth;
      case kIntegerPower: return IntPower;
      case kValueHolder:
      case kNumber: return Empty;
      default: return nullptr;
    }
  }
};

// The engine's list for text, copied into cells of type TCell.
template <typename TCell, bool Check>
struct TMirrorList {
  std::vector<TMirrorOp<TCell>> Ops;
  std::vector<TCell> Cells;
  TCell* X = nullptr;
  bool Complete = true;

  explicit TMirrorList(const TExParser& parser) {
    const TOperationList& list = parser.Operations();
    std::map<const Extended*, std::size_t> index;
    auto cellOf = [&](const Extended* cell) -> std::size_t {
      auto [it, added] = index.emplace(cell, index.size());
      return it->second;
    };
    for (std::size_t i = 0; i < list.Count(); ++i) {
      cellOf(list[i].First);
      if (list[i].Second) cellOf(list[i].Second);
      cellOf(list[i].Result);
    }
    Cells.resize(index.size());
    for (auto& [cell, i] : index) Cells[i] = static_cast<TCell>(*cell);
    for (std::size_t i = 0; i < list.Count(); ++i) {
      const OperationRecord& op = list[i];
      auto routine = TMirrorPrimitives<TCell, Check>::Of(op.Kind);
      if (!routine) Complete = false;
      Ops.push_back({&Cells[index[op.First]], op.Second ? &Cells[index[op.Second]] : nullptr,
                     &Cells[index[op.Result]], routine});
    }
    const Extended* xCell = parser.Variables().Find("X");
    X = index.count(xCell) ? &Cells[index[xCell]] : nullptr;
  }
  TCell Run() {
    for (const auto& op : Ops) op.Routine(op);
    return *Ops.back().Result;
  }
  // The unchecked walk with the x87 sticky flags (invalid, zero divide,
  // overflow) cleared before and tested once after: the same errors found
  // once per evaluation instead of once per result.
  TCell RunFlagged() {
    __asm__ volatile("fnclex");
    for (const auto& op : Ops) op.Routine(op);
    uint16_t status;
    __asm__ volatile("fnstsw %0" : "=am"(status));
    if (status & 0x0d) [[unlikely]]
      throw std::overflow_error("floating-point error");
    return *Ops.back().Result;
  }
};

struct TCellsCase {
  const char* Name;
  std::string Text;
};

const std::vector<TCellsCase>& CellsCases() {
  static const std::vector<TCellsCase> cases = {
      {"chain of 20 additions", [] {
         std::string t;
         for (int i = 0; i < 20; ++i) t += "1+";
         return t + "X";
       }()},
      {"((x+1)*(x-1)+(x+2)*(x-2))/((x+3)*(x-3))", "((x+1)*(x-1)+(x+2)*(x-2))/((x+3)*(x-3))"},
      {"polynomial of 40 operations",
       "0.125*x+0.25*x^2+0.375*x^3+0.5*x^4+0.625*x^5+0.75*x^6+0.875*x^7+1*x^8+1.125*x^9+1.25*x^10+"
       "1.375*x^11+1.5*x^12+1.625*x^13+1.75*x^14"},
  };
  return cases;
}

template <typename TCell, bool Check>
void BM_Mirror(benchmark::State& state, const TCellsCase& c) {
  TExParser parser(nullptr);
  parser.SetExpression(c.Text);
  TMirrorList<TCell, Check> mirror(parser);
  if (!mirror.Complete || !mirror.X) {
    state.SkipWithError("the list has operations the mirror does not copy");
    return;
  }
  const auto in = UniformInputs(-1.5L, 1.5L, 8);
  for (long double x : in) {
    parser.SetX(x);
    *mirror.X = static_cast<TCell>(x);
    if (!Close(mirror.Run(), parser.Value(), sizeof(TCell) == 8 ? 1e-13L : 0)) {
      state.SkipWithError("the mirrored list computes something else");
      return;
    }
  }
  std::size_t i = 0;
  for (auto _ : state) {
    *mirror.X = static_cast<TCell>(in[i++ & kInputMask]);
    TCell v = mirror.Run();
    benchmark::DoNotOptimize(v);
  }
}

void BM_Flagged(benchmark::State& state, const TCellsCase& c) {
  TExParser parser(nullptr);
  parser.SetExpression(c.Text);
  TMirrorList<long double, false> mirror(parser);
  if (!mirror.Complete || !mirror.X) {
    state.SkipWithError("the list has operations the mirror does not copy");
    return;
  }
  const auto in = UniformInputs(-1.5L, 1.5L, 8);
  for (long double x : in) {
    parser.SetX(x);
    *mirror.X = x;
    if (mirror.RunFlagged() != parser.Value()) {
      state.SkipWithError("the mirrored list computes something else");
      return;
    }
  }
  // The flags must catch what the per-result check catches (on a copy: the
  // largest value written into every cell, constants too, must overflow).
  bool raised = false;
  try {
    TMirrorList<long double, false> spoiled(parser);
    spoiled.Cells.assign(spoiled.Cells.size(), __LDBL_MAX__);
    spoiled.RunFlagged();
  } catch (std::overflow_error&) {
    raised = true;
  }
  if (!raised) {
    state.SkipWithError("the flags did not report an overflow");
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    *mirror.X = in[i++ & kInputMask];
    long double v = mirror.RunFlagged();
    benchmark::DoNotOptimize(v);
  }
}

void BM_Original(benchmark::State& state, const TCellsCase& c) {
  TExParser parser(nullptr);
  parser.SetExpression(c.Text);
  const auto in = UniformInputs(-1.5L, 1.5L, 8);
  std::size_t i = 0;
  for (auto _ : state) {
    parser.SetX(in[i++ & kInputMask]);
    Extended v = parser.Value();
    benchmark::DoNotOptimize(v);
  }
}

// The call of a C library function on an argument that was just stored into an
// 80-bit cell (what SetX and every result cell do), against the same call on an
// argument read from memory written long before. The library reads the bits of
// its argument with integer loads, which cannot take their data from the
// pending 80-bit store.
long double gArgumentCell;

template <long double (*F)(long double)>
void BM_CallFromArray(benchmark::State& state) {
  const auto in = UniformInputs(0.5L, 20, 9);
  std::size_t i = 0;
  for (auto _ : state) {
    long double v = F(in[i++ & kInputMask]);
    benchmark::DoNotOptimize(v);
  }
}

template <long double (*F)(long double)>
void BM_CallFromFreshCell(benchmark::State& state) {
  const auto in = UniformInputs(0.5L, 20, 9);
  std::size_t i = 0;
  for (auto _ : state) {
    gArgumentCell = in[i++ & kInputMask];
    benchmark::ClobberMemory();
    long double v = F(gArgumentCell);
    benchmark::DoNotOptimize(v);
  }
}

long double Exp(long double x) { return expl(x); }
long double Log(long double x) { return logl(x); }
long double Sqrt(long double x) { return sqrtl(x); }

const bool kRegistered = [] {
  const std::string forwarding = "Diagnosis: a library call on a just-stored 80-bit cell (ours) against one on old memory (native)";
  auto addCall = [&](const char* name, void (*fresh)(benchmark::State&), void (*array)(benchmark::State&)) {
    const std::string base = std::string("Call/") + name;
    benchmark::RegisterBenchmark((base + "/fresh cell").c_str(), fresh);
    benchmark::RegisterBenchmark((base + "/array").c_str(), array);
    TComparison row;
    row.Table = forwarding;
    row.Case = name;
    row.Ours = base + "/fresh cell";
    row.Native = base + "/array";
    AddComparison(row);
  };
  addCall("expl", BM_CallFromFreshCell<Exp>, BM_CallFromArray<Exp>);
  addCall("logl", BM_CallFromFreshCell<Log>, BM_CallFromArray<Log>);
  addCall("sqrtl (inline instruction, no call)", BM_CallFromFreshCell<Sqrt>, BM_CallFromArray<Sqrt>);

  const std::string table =
      "Diagnosis: the engine's list mirrored into other cell formats (ours: engine; peer: 80-bit cells unchecked; "
      "native: 64-bit cells checked)";
  for (const TCellsCase& c : CellsCases()) {
    const std::string base = std::string("Cells/") + c.Name;
    benchmark::RegisterBenchmark((base + "/engine").c_str(), BM_Original, c);
    benchmark::RegisterBenchmark((base + "/80-bit unchecked").c_str(), BM_Mirror<long double, false>, c);
    benchmark::RegisterBenchmark((base + "/64-bit checked").c_str(), BM_Mirror<double, true>, c);
    benchmark::RegisterBenchmark((base + "/64-bit unchecked").c_str(), BM_Mirror<double, false>, c);
    benchmark::RegisterBenchmark((base + "/80-bit flags once").c_str(), BM_Flagged, c);
    TComparison row;
    row.Table = table;
    row.Case = c.Name;
    row.Ours = base + "/engine";
    row.Peer = base + "/80-bit unchecked";
    row.Native = base + "/64-bit checked";
    AddComparison(row);
    row.Case = std::string(c.Name) + ", 64-bit unchecked as native";
    row.Native = base + "/64-bit unchecked";
    AddComparison(row);
    row.Case = std::string(c.Name) + ", 80-bit with the FPU flags tested once as native";
    row.Native = base + "/80-bit flags once";
    AddComparison(row);
  }
  return true;
}();

}  // namespace
