#include "engine/blockeval_x87.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cassert>
#include <cstring>

// Registers while a program runs: rsi the current op, r11 the first op, r9 the
// byte offset of the point in every array (16 bytes per Extended), r8 the end
// offset, rax the operand of the current op. Every handler ends by stepping to
// the next op and jumping to its handler.
//
// The binary register forms are written as bytes: the AT&T mnemonics of the
// popping subtractions and divisions name the reverse of what Intel's manual
// calls them. DE C1 faddp, DE C9 fmulp; DE E9 st(1) := st(1) - st(0), DE E1
// st(1) := st(0) - st(1); DE F9 st(1) := st(1) / st(0), DE F1 st(1) := st(0) /
// st(1); each pops.
#define ZF_NEXT "add $16, %rsi\n\tjmp *(%rsi)\n"
#define ZF_LABEL(name) "\t.p2align 4\n\t.globl " #name "\n\t.hidden " #name "\n" #name ":\n\t"
#define ZF_BINARY(name, bytes, memop)                                                  \
  ZF_LABEL(zf_##name##_r) ".byte " bytes "\n\t" ZF_NEXT                                \
  ZF_LABEL(zf_##name##_a) "mov 8(%rsi), %rax\n\tfldt (%rax,%r9)\n\t.byte " bytes "\n\t" ZF_NEXT \
  ZF_LABEL(zf_##name##_c) "mov 8(%rsi), %rax\n\tfldt (%rax)\n\t.byte " bytes "\n\t" ZF_NEXT     \
  ZF_LABEL(zf_##name##_d) "mov 8(%rsi), %rax\n\t" memop " (%rax)\n\t" ZF_NEXT

__asm__(
    "\t.text\n"
    ZF_LABEL(zf_run)
    "mov %rdi, %rsi\n\t"
    "mov %rdi, %r11\n\t"
    "mov %rdx, %r8\n\t"
    "xor %r9d, %r9d\n\t"
    "fnclex\n\t"
    "jmp *(%rsi)\n"
    ZF_LABEL(zf_end)
    "add $16, %r9\n\t"
    "cmp %r8, %r9\n\t"
    "jae 1f\n\t"
    "mov %r11, %rsi\n\t"
    "jmp *(%rsi)\n"
    "1:\n\t"
    "xor %eax, %eax\n\t"
    "fnstsw %ax\n\t"
    "ret\n"
    ZF_LABEL(zf_load_a) "mov 8(%rsi), %rax\n\tfldt (%rax,%r9)\n\t" ZF_NEXT
    ZF_LABEL(zf_load_c) "mov 8(%rsi), %rax\n\tfldt (%rax)\n\t" ZF_NEXT
    ZF_LABEL(zf_load_d) "mov 8(%rsi), %rax\n\tfldl (%rax)\n\t" ZF_NEXT
    ZF_LABEL(zf_store) "mov 8(%rsi), %rax\n\tfstpt (%rax,%r9)\n\t" ZF_NEXT
    ZF_LABEL(zf_negate) "fchs\n\t" ZF_NEXT
    ZF_LABEL(zf_abs) "fabs\n\t" ZF_NEXT
    ZF_LABEL(zf_sqrt) "fsqrt\n\t" ZF_NEXT
    // x * x; (x * x) * x, multiplication being commutative bit for bit; s * s
    // with s = x * x: the primitives' products in their order.
    ZF_LABEL(zf_square) "fmul %st(0), %st\n\t" ZF_NEXT
    ZF_LABEL(zf_cube) "fld %st(0)\n\tfmul %st(0), %st\n\t.byte 0xde, 0xc9\n\t" ZF_NEXT
    ZF_LABEL(zf_fourth) "fmul %st(0), %st\n\tfmul %st(0), %st\n\t" ZF_NEXT
    ZF_BINARY(add, "0xde, 0xc1", "faddl")
    ZF_BINARY(addr, "0xde, 0xc1", "faddl")
    ZF_BINARY(sub, "0xde, 0xe9", "fsubl")
    ZF_BINARY(subr, "0xde, 0xe1", "fsubrl")
    ZF_BINARY(mul, "0xde, 0xc9", "fmull")
    ZF_BINARY(mulr, "0xde, 0xc9", "fmull")
    ZF_BINARY(div, "0xde, 0xf9", "fdivl")
    ZF_BINARY(divr, "0xde, 0xf1", "fdivrl"));

#define ZF_DECLARE(name) extern "C" __attribute__((visibility("hidden"))) const char name[];
#define ZF_DECLARE_BINARY(name) \
  ZF_DECLARE(zf_##name##_r) ZF_DECLARE(zf_##name##_a) ZF_DECLARE(zf_##name##_c) ZF_DECLARE(zf_##name##_d)
ZF_DECLARE(zf_end)
ZF_DECLARE(zf_load_a)
ZF_DECLARE(zf_load_c)
ZF_DECLARE(zf_load_d)
ZF_DECLARE(zf_store)
ZF_DECLARE(zf_negate)
ZF_DECLARE(zf_abs)
ZF_DECLARE(zf_sqrt)
ZF_DECLARE(zf_square)
ZF_DECLARE(zf_cube)
ZF_DECLARE(zf_fourth)
ZF_DECLARE_BINARY(add)
ZF_DECLARE_BINARY(addr)
ZF_DECLARE_BINARY(sub)
ZF_DECLARE_BINARY(subr)
ZF_DECLARE_BINARY(mul)
ZF_DECLARE_BINARY(mulr)
ZF_DECLARE_BINARY(div)
ZF_DECLARE_BINARY(divr)
extern "C" __attribute__((visibility("hidden"))) uint16_t zf_run(const TX87Op* program, std::size_t unused,
                                                                  std::size_t endOffset);

namespace {
#define ZF_FORMS(name) {zf_##name##_r, zf_##name##_a, zf_##name##_c, zf_##name##_d}
// [operation][reversed][form]
const void* const kBinaryHandlers[4][2][4] = {
    {ZF_FORMS(add), ZF_FORMS(addr)},
    {ZF_FORMS(sub), ZF_FORMS(subr)},
    {ZF_FORMS(mul), ZF_FORMS(mulr)},
    {ZF_FORMS(div), ZF_FORMS(divr)},
};
}  // namespace

const void* X87BinaryHandler(TX87Binary op, TX87Form form, bool reversed) {
  return kBinaryHandlers[op][reversed ? 1 : 0][form];
}

const void* X87LoadHandler(TX87Form form) {
  assert(form != kX87Registers && "a load reads memory");
  return form == kX87Array ? zf_load_a : form == kX87Cell ? zf_load_c : zf_load_d;
}

const void* X87NegateHandler() { return zf_negate; }
const void* X87AbsHandler() { return zf_abs; }
const void* X87SqrtHandler() { return zf_sqrt; }
const void* X87SquareHandler() { return zf_square; }
const void* X87CubeHandler() { return zf_cube; }
const void* X87FourthHandler() { return zf_fourth; }
const void* X87StoreHandler() { return zf_store; }
const void* X87EndHandler() { return zf_end; }

uint16_t RunX87Program(const TX87Op* program, std::size_t count) {
  assert(count > 0 && "a run covers at least one point");
  return zf_run(program, 0, count * sizeof(Extended));
}

// ---- machine code

namespace {

bool gMachineCode = true;

// The instructions of a handler without its dispatch; Operand: preceded by
// mov rax, [rdi + 16 i + 8], the operand of op i (rdi holds the program).
struct TSnippet {
  const void* Handler;
  bool Operand;
  uint8_t Length;
  uint8_t Bytes[8];
};

#define ZF_SNIPPETS(name, reg0, reg1, mem)                        \
  {zf_##name##_r, false, 2, {reg0, reg1}},                         \
  {zf_##name##_a, true, 6, {0x42, 0xdb, 0x2c, 0x08, reg0, reg1}},  \
  {zf_##name##_c, true, 4, {0xdb, 0x28, reg0, reg1}},              \
  {zf_##name##_d, true, 2, {0xdc, mem}}

// fldt [rax + r9] is 42 DB 2C 08, fstpt [rax + r9] 42 DB 3C 08, fldt [rax]
// DB 28, fldl [rax] DD 00; DC /0 /1 /4 /5 /6 /7 are fadd, fmul, fsub, fsubr,
// fdiv and fdivr of a double in memory.
const TSnippet kSnippets[] = {
    {zf_load_a, true, 4, {0x42, 0xdb, 0x2c, 0x08}},
    {zf_load_c, true, 2, {0xdb, 0x28}},
    {zf_load_d, true, 2, {0xdd, 0x00}},
    {zf_store, true, 4, {0x42, 0xdb, 0x3c, 0x08}},
    {zf_negate, false, 2, {0xd9, 0xe0}},
    {zf_abs, false, 2, {0xd9, 0xe1}},
    {zf_sqrt, false, 2, {0xd9, 0xfa}},
    {zf_square, false, 2, {0xd8, 0xc8}},
    {zf_cube, false, 6, {0xd9, 0xc0, 0xd8, 0xc8, 0xde, 0xc9}},
    {zf_fourth, false, 4, {0xd8, 0xc8, 0xd8, 0xc8}},
    ZF_SNIPPETS(add, 0xde, 0xc1, 0x00),
    ZF_SNIPPETS(addr, 0xde, 0xc1, 0x00),
    ZF_SNIPPETS(sub, 0xde, 0xe9, 0x20),
    ZF_SNIPPETS(subr, 0xde, 0xe1, 0x28),
    ZF_SNIPPETS(mul, 0xde, 0xc9, 0x08),
    ZF_SNIPPETS(mulr, 0xde, 0xc9, 0x08),
    ZF_SNIPPETS(div, 0xde, 0xf9, 0x30),
    ZF_SNIPPETS(divr, 0xde, 0xf1, 0x38),
};

const TSnippet* SnippetOf(const void* handler) {
  for (const TSnippet& s : kSnippets)
    if (s.Handler == handler) return &s;
  return nullptr;
}

}  // namespace

bool X87MachineCodeEnabled() { return gMachineCode; }
void SetX87MachineCodeEnabled(bool enabled) { gMachineCode = enabled; }

TX87Code::TX87Code(const std::vector<TX87Op>& program) {
  std::vector<uint8_t> code = {
      0x45, 0x31, 0xc9,  // xor r9d, r9d: the first point
      0xdb, 0xe2,        // fnclex
  };
  const std::size_t loop = code.size();
  for (std::size_t i = 0; i < program.size(); ++i) {
    if (program[i].Handler == zf_end) {
      assert(i + 1 == program.size() && "a program ends once");
      break;
    }
    const TSnippet* s = SnippetOf(program[i].Handler);
    assert(s && "every handler but the end has a snippet");
    if (s->Operand) {
      const uint32_t disp = static_cast<uint32_t>(16 * i + 8);
      code.insert(code.end(), {0x48, 0x8b, 0x87});  // mov rax, [rdi + disp32]
      for (int b = 0; b < 4; ++b) code.push_back(static_cast<uint8_t>(disp >> (8 * b)));
    }
    code.insert(code.end(), s->Bytes, s->Bytes + s->Length);
  }
  code.insert(code.end(), {0x49, 0x83, 0xc1, 0x10,  // add r9, 16: the next point
                           0x49, 0x39, 0xf1,        // cmp r9, rsi
                           0x0f, 0x82});            // jb loop
  const int32_t back = static_cast<int32_t>(loop) - static_cast<int32_t>(code.size() + 4);
  for (int b = 0; b < 4; ++b) code.push_back(static_cast<uint8_t>(static_cast<uint32_t>(back) >> (8 * b)));
  code.insert(code.end(), {0x31, 0xc0,  // xor eax, eax
                           0xdf, 0xe0,  // fnstsw ax
                           0xc3});      // ret
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t size = (code.size() + page - 1) / page * page;
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return;
  std::memcpy(p, code.data(), code.size());
  if (mprotect(p, size, PROT_READ | PROT_EXEC) != 0) {
    munmap(p, size);
    return;
  }
  FCode = p;
  FSize = size;
}

TX87Code::~TX87Code() {
  if (FCode) munmap(FCode, FSize);
}

uint16_t TX87Code::Run(const TX87Op* program, std::size_t count) const {
  assert(FCode && count > 0 && "a run of ready code covers at least one point");
  using TEntry = uint16_t (*)(const TX87Op*, std::size_t);
  return reinterpret_cast<TEntry>(FCode)(program, count * sizeof(Extended));
}
