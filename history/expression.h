// The arithmetic expression evaluator of parameter tables: a small
// recursive-descent parser over a one-token scanner.
//
// Grammar, lowest level first:
//   sum     := product { ("+" | "-") product }
//   product := power { ("*" | "/" | "%") power }
//   power   := unary [ "^" power ]             (right-associative)
//   unary   := [ "-" | "+" ] paren             (-2^2 is 4)
//   paren   := "(" sum ")" | primary
//   primary := parameter name | number
// Only the first 180 characters of a text are read. The evaluator never
// stops early: the value computed so far is returned. What makes a text no
// well-formed expression is reported, once per evaluation (the first fault
// found): an unmatched "(", an unterminated quoted text, a name of no
// parameter, a missing operand, a character that starts no token, a number
// with trailing characters, text after the expression, and a division or
// remainder by zero. Such parts count as 0 or are ignored as before, so a
// well-formed text gives the same value as ever.
#pragma once

#include <string>
#include <vector>

class CTableParams;

class CExpressionParser {
public:
    // The longest text read, in characters.
    static constexpr int kMaxChars = 180;

    explicit CExpressionParser(const CTableParams& table) : m_Table(table) {}

    double Evaluate(const char* text);

    // Quiet evaluation: nothing is shown; the first fault's text is kept.
    void SetQuiet(bool quiet) { m_Quiet = quiet; }
    const std::string& GetError() const { return m_Error; }
    bool HadError() const { return !m_Error.empty(); }
    // The parameter names the last evaluation looked up (and found), in
    // order, repeats included.
    const std::vector<std::string>& GetNamesUsed() const { return m_NamesUsed; }

    // Token types of the scanner.
    enum TokenType { tokNone = 0, tokDelimiter = 1, tokName = 2, tokNumber = 3, tokKeyword = 4, tokQuoted = 6, tokError = 7 };
    // Keyword codes; kEnd marks the end of the text.
    enum { kwPrint = 1, kwIf = 2, kwThen = 3, kEnd = 7 };

    // The longest numeric prefix of a text (leading blanks skipped, an
    // optional sign, digits with one decimal point, an optional exponent);
    // 0 when there is none. Hexadecimal and "inf"/"nan" are not numbers.
    static double ParseNumberPrefix(const char* text);
    // The same; *used receives the number of characters the number took
    // (0 when there is none).
    static double ParseNumberPrefix(const char* text, size_t* used);

private:
    void GetToken();
    void PutBack();
    int LookupKeyword(const std::string& word) const;
    static bool IsDelimiter(char c);
    double EvalStatement();
    void EvalSum(double& result);
    void EvalProduct(double& result);
    void EvalPower(double& result);
    void EvalUnary(double& result);
    void EvalParen(double& result);
    void EvalPrimary(double& result);
    void ApplyOperator(char op, double& left, double right);
    static void ApplyUnary(char op, double& value);
    void Report(const char* text);

    const CTableParams& m_Table;
    std::string m_Text;   // working copy of the expression
    size_t m_Pos = 0;     // next character to read
    std::string m_Token;  // text of the current token
    int m_TokenType = tokNone;
    int m_TokenCode = 0;
    bool m_Reported = false;
    bool m_Quiet = false;
    std::string m_Error;
    std::vector<std::string> m_NamesUsed;
};
