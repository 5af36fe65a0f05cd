#pragma once
// The parser component: compiles an expression text once into an operation
// list and evaluates it as often as asked against its variable cells.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/errors.h"
#include "engine/extended.h"
#include "engine/operations.h"
#include "engine/registry.h"

class TCustomParser;

// Called when a compilation fails; the exception object dies when it returns.
using TExParserExceptionEvent = std::function<void(TCustomParser* Sender, Exception& E)>;

class TCustomParser : public TComponent {
 public:
  explicit TCustomParser(TComponent* owner);
  ~TCustomParser() override;

  // Reading evaluates the operation list; 0 without a list.
  Extended Value() const { return FList.Run(); }

  const std::string& Expression() const { return FExpression; }
  // Releases the list, stores the text and compiles it (unless empty).
  void SetExpression(const std::string& text);

  bool PascalNumberformat() const { return FPascalNumberformat; }
  void SetPascalNumberformat(bool value) { FPascalNumberformat = value; }

  TExParserExceptionEvent OnParserError;

  // Registries. Adding a known variable re-points it; adding a known function
  // name raises EMathParserError and leaves the registry unchanged.
  void AddVariable(const std::string& name, Extended* cell);
  void AddFunctionOneParam(const std::string& name, OperationRoutine routine);
  void AddFunctionTwoParam(const std::string& name, OperationRoutine routine);

  const TVariableRegistry& Variables() const { return FVariables; }
  const TFunctionRegistry& FunctionsOneParam() const { return FFunctions1; }
  const TFunctionRegistry& FunctionsTwoParam() const { return FFunctions2; }
  const TOperationList& Operations() const { return FList; }

 protected:
  // A, B, C, D, E, X, Y, T: fields of the component, never separately allocated.
  Extended FCells[8] = {0, 0, 0, 0, 0, 0, 0, 0};

 private:
  std::string FExpression;
  bool FPascalNumberformat = true;
  TVariableRegistry FVariables;
  TOperationList FList;
  TFunctionRegistry FFunctions1;
  TFunctionRegistry FFunctions2;
};

class TExParser : public TCustomParser {
 public:
  explicit TExParser(TComponent* owner);

  Extended A() const { return FCells[0]; }
  Extended B() const { return FCells[1]; }
  Extended C() const { return FCells[2]; }
  Extended D() const { return FCells[3]; }
  Extended E() const { return FCells[4]; }
  Extended X() const { return FCells[5]; }
  Extended Y() const { return FCells[6]; }
  Extended T() const { return FCells[7]; }
  void SetA(Extended v) { FCells[0] = v; }
  void SetB(Extended v) { FCells[1] = v; }
  void SetC(Extended v) { FCells[2] = v; }
  void SetD(Extended v) { FCells[3] = v; }
  void SetE(Extended v) { FCells[4] = v; }
  void SetX(Extended v) { FCells[5] = v; }
  void SetY(Extended v) { FCells[6] = v; }
  void SetT(Extended v) { FCells[7] = v; }

  // The variable named by one letter of "ABCDEXYT" (case-insensitive); false
  // for any other name.
  bool SetVariable(char name, Extended value);
  bool GetVariable(char name, Extended& value) const;
};
