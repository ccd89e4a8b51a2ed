// Text and number functions: splitting texts into tokens, reading numbers,
// angles in degrees, minutes and seconds, rounding, dropping repeated
// points, and the debug dump file.
//
// Numbers are read locale-independently; "." and "," are both taken as the
// decimal separator. A token that is not a number is an error, never a
// silent 0.
#pragma once

#include "geometry/point3d.h"

#include <cstdio>
#include <string>

// ---- Numbers -------------------------------------------------------------

// Reads a whole token as a finite double ("." or "," decimals, optional sign
// and exponent). false (out untouched) when the token is empty, not a number
// or has trailing characters.
bool ParseNumber(const char* token, double& out);
// Reads a whole token as a decimal integer; false when it is not one or lies
// outside the int range.
bool ParseInteger(const char* token, long long& out);

// Evaluates an expression over the active document's named parameters.
// Returns 0 with the value, 1 when the expression is not valid, 2 when there
// is no active document (the caller then reads a plain number).
using ParamEvaluator = int (*)(const char* expression, double* value);
// Installed by the document code; null removes it.
void SetParamEvaluator(ParamEvaluator evaluator);
ParamEvaluator GetParamEvaluator();

// ---- Tokens --------------------------------------------------------------

// Splits at most the first 1023 characters of the text at any of the
// delimiters (runs separate, leading and trailing ones dropped) into a
// buffer of its own; stores at most count token pointers and, when fewer
// were found, a null after the last. Returns the number stored. The pointers
// stay valid until the next SplitTokens or ReadLineTokens.
int SplitTokens(const char* text, char** tokens, const char* delimiters, int count);
// Reads the next line (at most 1023 characters) and splits it. At the end of
// the file reports "Неожидаемый конец файла!" and returns 0.
int ReadLineTokens(std::FILE* file, char** tokens, const char* delimiters, int count);
// Up to three numbers separated by blanks or tabs; a missing one gives 0 for
// it and those after it. 0 on success; 1 when a token is not a number (the
// outputs are then left unchanged). The text is not changed.
int ParseThreeNumbers(const char* text, double& x, double& y, double& z);

// ---- Angles --------------------------------------------------------------

// Degrees optionally followed by minutes and seconds, separated by blanks
// ("-0 30" is -0.5 degrees). A missing or blank text gives 0. When a token is
// not a number the result is 0 and *error (when given) is set to 1; on
// success *error is 0.
double DmsTextToRadians(const char* text, int* error = nullptr);
// Whole degrees, minutes and seconds of an angle, the sign on the degrees.
void RadiansToDms(double angle, short& degrees, short& minutes, short& seconds);

// ---- Integers and point arrays ---------------------------------------------

// The nearer of floor(x) and ceil(x); an exact half goes down.
int RoundToInt(double x);
// Drops each point closer than 0.001 to the point before it; the new count.
int RemoveDuplicatePoints(CPoint3d* points, int n);

// ---- Debug dump file ---------------------------------------------------------

// The path of the debug dump file: the profile entry "Settings" /
// "DebugDumpFile", by default "stdout.txt" in the user's cache folder
// ($XDG_CACHE_HOME/vexo or ~/.cache/vexo).
std::string GetDebugDumpFile();
// Stores the path in the profile (an empty path restores the default).
void SetDebugDumpFile(const std::string& path);
// Appends "text\n" to the debug dump file (making its folder when needed);
// nothing when it cannot be opened.
void DebugLog(const char* text);
