#pragma once
// The one exception hierarchy of Zephal: every error the engine, the core and
// the window raise derives from Exception, whose what() is the user-facing
// message and whose ClassName() names the class (the command-line tool prints it).
#include <exception>
#include <string>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }
  virtual const char* ClassName() const noexcept { return "Exception"; }

  std::string Message;
};

#define ZEPHAL_EXCEPTION_CLASS(Name, Base)                                   \
  class Name : public Base {                                                 \
   public:                                                                   \
    using Base::Base;                                                        \
    const char* ClassName() const noexcept override { return #Name; }      \
  }

// Floating-point errors of the arithmetic (Extended cells never hold inf or NaN).
ZEPHAL_EXCEPTION_CLASS(EMathError, Exception);
ZEPHAL_EXCEPTION_CLASS(EInvalidOp, EMathError);
ZEPHAL_EXCEPTION_CLASS(EZeroDivide, EMathError);
ZEPHAL_EXCEPTION_CLASS(EOverflow, EMathError);
// Integer MOD and DIV by zero.
ZEPHAL_EXCEPTION_CLASS(EDivByZero, Exception);

inline constexpr const char* kInvalidOpMessage = "Invalid floating point operation";
inline constexpr const char* kZeroDivideMessage = "Floating point division by zero";
inline constexpr const char* kOverflowMessage = "Floating point overflow";
inline constexpr const char* kDivByZeroMessage = "Division by zero";

[[noreturn]] void RaiseInvalidOp();
[[noreturn]] void RaiseZeroDivide();
[[noreturn]] void RaiseOverflow();
[[noreturn]] void RaiseDivByZero();

// The engine's own compilation errors.
ZEPHAL_EXCEPTION_CLASS(EMathParserError, Exception);
ZEPHAL_EXCEPTION_CLASS(ESyntaxError, EMathParserError);
ZEPHAL_EXCEPTION_CLASS(EExpressionHasBlanks, EMathParserError);
ZEPHAL_EXCEPTION_CLASS(EExpressionTooComplex, EMathParserError);
ZEPHAL_EXCEPTION_CLASS(ETooManyNestings, EMathParserError);
ZEPHAL_EXCEPTION_CLASS(EMissMatchingBracket, EMathParserError);
ZEPHAL_EXCEPTION_CLASS(EParserInternalError, EMathParserError);

// Text-to-number conversion errors (dialog fields, command-line values).
ZEPHAL_EXCEPTION_CLASS(EConvertError, Exception);
