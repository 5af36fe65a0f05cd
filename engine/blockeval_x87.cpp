#include "engine/blockeval_x87.h"

#include <cassert>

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
const void* X87SquareHandler() { return zf_square; }
const void* X87CubeHandler() { return zf_cube; }
const void* X87FourthHandler() { return zf_fourth; }
const void* X87StoreHandler() { return zf_store; }
const void* X87EndHandler() { return zf_end; }

uint16_t RunX87Program(const TX87Op* program, std::size_t count) {
  assert(count > 0 && "a run covers at least one point");
  return zf_run(program, 0, count * sizeof(Extended));
}
