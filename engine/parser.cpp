/*
 * Ties an expression text to its compiled list: setting the text drops the old list, compiles
 * against the registries and binds the primitives, after which the list can run. Names are looked
 * up during compilation, so they must be registered before the text that uses them is set.
 * TExParser registers its own cells as variables, so a new value needs no recompiling.
 */
#include "engine/parser.h"

#include <cctype>

#include "engine/compiler.h"
#include "engine/functions.h"

TCustomParser::TCustomParser(TComponent* owner) : TComponent(owner) {}

TCustomParser::~TCustomParser() {
  FList.Release();
  FVariables.Clear();
  SetExpression("");
}

void TCustomParser::SetExpression(const std::string& text) {
  FList.Release();
  FExpression = text;
  if (text.empty()) return;
  bool errorFlag = false;
  try {
    CompileExpression(text, FVariables, FFunctions1, FFunctions2, FPascalNumberformat, FList, errorFlag);
  } catch (Exception& e) {
    // Drops anything built so far, so Value gives 0, while FExpression keeps the rejected text.
    FList.Release();
    if (!OnParserError) throw;
    OnParserError(this, e);
    return;
  }
  FList.BindPrimitives();
}

void TCustomParser::AddVariable(const std::string& name, Extended* cell) { FVariables.Add(name, cell); }

void TCustomParser::AddFunctionOneParam(const std::string& name, OperationRoutine routine) {
  FFunctions1.Add(name, routine);
}

void TCustomParser::AddFunctionTwoParam(const std::string& name, OperationRoutine routine) {
  FFunctions2.Add(name, routine);
}

namespace {
constexpr char kVariableNames[] = "ABCDEXYT";

int VariableIndex(char name) {
  // toupper is undefined for negative char values, hence the cast.
  char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(name)));
  // Stopping at 8 leaves out the terminating null, so '\0' is no variable name.
  for (int i = 0; i < 8; ++i)
    if (kVariableNames[i] == upper) return i;
  return -1;
}
}  // namespace

TExParser::TExParser(TComponent* owner) : TCustomParser(owner) {
  // A letter's position in kVariableNames is its cell index, which A() to T() hard-code; the
  // orders must agree.
  for (int i = 0; i < 8; ++i) AddVariable(std::string(1, kVariableNames[i]), &FCells[i]);
  for (const TBuiltinFunction& f : BuiltinFunctions()) {
    if (f.Arguments == 1)
      AddFunctionOneParam(f.Name, f.Routine);
    else
      AddFunctionTwoParam(f.Name, f.Routine);
  }
}

bool TExParser::SetVariable(char name, Extended value) {
  int i = VariableIndex(name);
  if (i < 0) return false;
  FCells[i] = value;
  return true;
}

bool TExParser::GetVariable(char name, Extended& value) const {
  int i = VariableIndex(name);
  if (i < 0) return false;
  value = FCells[i];
  return true;
}
