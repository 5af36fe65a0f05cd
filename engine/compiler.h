#pragma once
// The expression compiler: one text to one operation list, or an exception.
#include <string>

#include "engine/operations.h"
#include "engine/recognizers.h"
#include "engine/registry.h"

inline constexpr const char* kHasBlanksMessage = "Expression has blanks";
inline constexpr const char* kMissingBracketsMessage = "Missing brackets in expression";
inline constexpr const char* kSyntaxErrorMessage = "Error parsing expression:\r%s";
inline constexpr const char* kSyntaxErrorPiecesMessage = "Error parsing expression:\r%s\r%s";
inline constexpr const char* kTooManyNestingsMessage = "Expression contains too many nestings";
inline constexpr const char* kTooComplexMessage = "Expression is too complex";
inline constexpr const char* kInternalErrorMessage = "TExParser internal error";

// At most 20 operator terms nested in one another, 50 at one depth.
inline constexpr int kMaxLevel = 20;
inline constexpr int kMaxSlots = 50;

// On success list holds the new operations, calls with their routines, the
// other kinds still unbound; on failure list is empty and the exception
// propagates. errorFlag is set just before a syntax error, too many nestings
// or too complex is raised.
void CompileExpression(const std::string& text, const TVariableRegistry& variables,
                       const TFunctionRegistry& functions1, const TFunctionRegistry& functions2,
                       bool pascalNumberformat, TOperationList& list, bool& errorFlag);

// The same walk over the given recognizers (the tests run the literal ones).
void CompileExpressionWith(TRecognizers& recognizers, const std::string& text, TOperationList& list,
                           bool& errorFlag);
