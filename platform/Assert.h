// Assertions that stay active in every build type.
//
// TS_ASSERT(expr) evaluates expr once; when it is false it writes
// "Assertion failed: <expr> at <file>:<line>" to standard error and aborts the process.
// Meant for broken internal invariants, never for bad input from files or hosts (those get a
// silent fallback or an error result).
#pragma once

[[noreturn]] void TsAssertFailed(const char* expression, const char* file, int line) noexcept;

#define TS_ASSERT(expr) ((expr) ? static_cast<void>(0) : TsAssertFailed(#expr, __FILE__, __LINE__))
