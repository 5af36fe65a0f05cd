#pragma once
// The grammar of the expression language: checks that recognise one shape of
// text each and hand back the operand texts of the split they found. The
// compiler classifies every term with them. Two implementations accept and split
// exactly alike: the literal one, recursive and exponential, kept as the
// reference for tests, and the fast one the compiler uses.
#include <memory>
#include <string>
#include <string_view>

#include "engine/extended.h"
#include "engine/operations.h"
#include "engine/registry.h"

// What a check sees besides the text: the registries and the number format.
struct TGrammar {
  const TVariableRegistry& Variables;
  const TFunctionRegistry& Functions1;
  const TFunctionRegistry& Functions2;
  bool PascalNumberformat;
  char DecimalSeparator;  // of the number format setting, read at compilation
};

// The result of classifying one term in the compiler's order: variable, number,
// negation, + - * DIV MOD /, ^, NAME(x), NAME(x,y).
struct TClassification {
  bool Accepted = false;
  uint8_t Kind = 0;  // kValueHolder for a variable, kNumber, or an operation kind 2..15
  // Operand texts; after a rejection, the pieces the checks wrote last (" " when none did).
  std::string_view Left = " ";
  std::string_view Right = " ";
  Extended Value = 0;                  // a number
  Extended* Cell = nullptr;            // a variable
  OperationRoutine Routine = nullptr;  // a call
};

class TRecognizers {
 public:
  virtual ~TRecognizers() = default;
  // The root text of one compilation (upper case, trimmed). Views handed out
  // stay valid until the next Start.
  virtual std::string_view Start(std::string text) = 0;
  // The bracket recognizer: the text is '(' expression ')'; inside without
  // any redundant outer brackets.
  virtual bool Bracketed(std::string_view text, std::string_view& inside) = 0;
  virtual TClassification Classify(std::string_view text) = 0;
};

std::unique_ptr<TRecognizers> MakeLiteralRecognizers(const TGrammar& grammar);
std::unique_ptr<TRecognizers> MakeFastRecognizers(const TGrammar& grammar);

// The number recognizer: "PI", "-PI", else a literal in the fixed format
// (sign, digits with a full stop, E exponent; overflow raises EOverflow) or,
// without PascalNumberformat, whatever the number text conversion accepts with
// the given separator (no number when it fails).
bool RecognizeNumber(std::string_view text, bool pascalNumberformat, char decimalSeparator, Extended& value);

// Power kind for a numeric exponent v: 11, 12, 13 for 2, 3, 4, else 9 when v is
// an integer (its low 32 bits), else 10. Invalid operation beyond 64 bits.
uint8_t PowerKindOfExponent(Extended v);

// The count check: as many '(' as ')'.
bool BracketsBalance(std::string_view text);
