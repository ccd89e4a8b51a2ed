// Conversion between UTF-8 (every string in memory) and Windows-1251 (every
// 8-bit file format the program reads and writes).
#pragma once

#include <string>
#include <string_view>

// Every byte maps to a character, so reading never fails.
std::string Cp1251ToUtf8(std::string_view cp1251);

// Converts; on a character Windows-1251 cannot hold (or bytes that are not
// UTF-8) returns false and names the offending character in *problem.
bool TryUtf8ToCp1251(std::string_view utf8, std::string& out, std::string* problem = nullptr);

// Converts or throws CEncodingException naming the character: a text is
// never written with characters silently dropped.
std::string Utf8ToCp1251(std::string_view utf8);

// Converts for an 8-bit text file that must be written whatever it holds
// (reports, exports): a character Windows-1251 lacks becomes its plain
// Latin letter (é -> e, Ø -> O), else '?'; bytes that are not UTF-8 become
// '?'. Each replacement made is remembered ("é -> e") until taken with
// TakeCp1251Replacements, so the writer can say once what it changed.
std::string Utf8ToCp1251Nearest(std::string_view utf8);
// The replacements made since the last call, each once, joined by ", ";
// empty when none. Clears the list.
std::string TakeCp1251Replacements();

// Case mapping for ASCII and Cyrillic letters; other characters unchanged.
std::string Utf8ToUpper(std::string_view utf8);
std::string Utf8ToLower(std::string_view utf8);

// Decodes UTF-16LE (archived wide strings) into UTF-8; unpaired surrogates
// become U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);

// Encodes UTF-8 as UTF-16LE; false (out unspecified) on bytes that are not UTF-8.
bool TryUtf8ToUtf16Le(std::string_view utf8, std::string& out);
