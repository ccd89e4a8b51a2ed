/*
 * Evaluates arithmetic formulas over a parameter table by recursive descent. Evaluate resets the
 * parser, then EvalStatement descends through sum, product, power, sign, parenthesis and primary,
 * so a deeper level binds tighter. Each level expects its first token to be loaded already by
 * GetToken and loads the next one when its own part is done. Errors do not stop the parse: Report
 * keeps the first message and the calculation goes on, so the error text, not the value, tells
 * whether a formula was good.
 */
#include "history/expression.h"

#include "history/parametr.h"
#include "platform/messages.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Byte length of the first `chars` characters of a UTF-8 text (at most len).
size_t PrefixBytes(const char* text, size_t len, int chars)
{
    // Cutting only at the start of a character keeps a multi-byte letter whole: for "яb" and chars
    // 1 the result is 2 bytes.
    size_t pos = 0;
    int count = 0;
    while (pos < len && count < chars) {
        ++pos;
        // Continuation bytes belong to the character just begun.
        while (pos < len && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
        ++count;
    }
    return pos;
}

struct Keyword {
    const char* name;
    int code;
};
const Keyword kKeywords[] = {{"print", CExpressionParser::kwPrint},
                             {"if", CExpressionParser::kwIf},
                             {"then", CExpressionParser::kwThen}};

// Decimal conversion that does not follow the user's locale: expressions
// always use "." (a "," is turned into one before this is called).
double StrToDoubleC(const std::string& s)
{
    // Created once and kept for the life of the program. Under a locale with a decimal comma,
    // plain strtod would stop at the point and read "2.5" as 2.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (!cLocale) return std::atof(s.c_str());
    return strtod_l(s.c_str(), nullptr, cLocale);
}

}  // namespace

double CTableParams::Evaluate(const char* text) const
{
    if (!text) return 0.0;
    CExpressionParser parser(*this);
    return parser.Evaluate(text);
}

double CTableParams::Evaluate(const char* text, std::string* error) const
{
    if (error) error->clear();
    if (!text) return 0.0;
    CExpressionParser parser(*this);
    parser.SetQuiet(true);
    const double value = parser.Evaluate(text);
    if (error) *error = parser.GetError();
    return value;
}

// Runs a full evaluation and takes the names it resolved, so a name the table does not know is
// missing from the list, and a known a in "a+a" appears twice.
std::vector<std::string> CTableParams::NamesUsedBy(const char* text) const
{
    if (!text) return {};
    CExpressionParser parser(*this);
    parser.SetQuiet(true);
    parser.Evaluate(text);
    return parser.GetNamesUsed();
}

double CExpressionParser::Evaluate(const char* text)
{
    if (!text) return 0.0;
    size_t len = std::strlen(text);
    // The cut also bounds the recursion, which goes deeper with each "(" or "^" in the text.
    m_Text.assign(text, PrefixBytes(text, len, kMaxChars));
    m_Pos = 0;
    m_Reported = false;
    m_Error.clear();
    m_NamesUsed.clear();
    return EvalStatement();
}

double CExpressionParser::ParseNumberPrefix(const char* text) { return ParseNumberPrefix(text, nullptr); }

double CExpressionParser::ParseNumberPrefix(const char* text, size_t* used)
{
    if (used) *used = 0;
    if (!text) return 0.0;
    const char* p = text;
    while (IsBlank(*p)) ++p;
    std::string num;
    if (*p == '+' || *p == '-') {
        if (*p == '-') num += '-';
        ++p;
    }
    size_t digits = 0;
    while (IsDigit(*p)) { num += *p++; ++digits; }
    if (*p == '.') {
        num += *p++;
        while (IsDigit(*p)) { num += *p++; ++digits; }
    }
    if (digits == 0) return 0.0;
    if (*p == 'e' || *p == 'E') {
        // The exponent is scanned with q and accepted only if a digit follows: "2e5" uses 3
        // characters, "2e" only 1.
        const char* q = p + 1;
        std::string exp = "e";
        if (*q == '+' || *q == '-') exp += *q++;
        if (IsDigit(*q)) {
            while (IsDigit(*q)) exp += *q++;
            num += exp;
            p = q;
        }
    }
    if (used) *used = static_cast<size_t>(p - text);
    return StrToDoubleC(num);
}

bool CExpressionParser::IsDelimiter(char c)
{
    // A blank is not in the list, so a name may contain blanks and "2 3" is one token. The test
    // for zero is what stops GetToken at the end of the text.
    return c == '\0' || std::strchr(";+-/*%^=()\t\r", c) != nullptr;
}

int CExpressionParser::LookupKeyword(const std::string& word) const
{
    for (const Keyword& k : kKeywords)
        if (word == k.name) return k.code;
    return 0;
}

void CExpressionParser::GetToken()
{
    m_TokenType = tokNone;
    m_TokenCode = 0;
    m_Token.clear();
    while (m_Pos < m_Text.size() && IsBlank(m_Text[m_Pos])) ++m_Pos;
    if (m_Pos >= m_Text.size()) {
        m_TokenType = tokDelimiter;
        m_TokenCode = kEnd;
        return;
    }
    char c = m_Text[m_Pos];
    if (std::strchr("+-*^/%=;()", c)) {
        m_Token = c;
        ++m_Pos;
        m_TokenType = tokDelimiter;
        return;
    }
    // Quotes let a name contain operators or begin with a non-ASCII letter. A line end before the
    // closing quote counts as an error.
    if (c == '"') {
        ++m_Pos;
        while (m_Pos < m_Text.size() && m_Text[m_Pos] != '"' && m_Text[m_Pos] != '\n') m_Token += m_Text[m_Pos++];
        if (m_Pos >= m_Text.size() || m_Text[m_Pos] == '\n') {
            Report("Error");
            m_TokenType = tokError;
            return;
        }
        ++m_Pos;  // the closing quote
        m_TokenType = tokQuoted;
        return;
    }
    if (IsDigit(c) || IsLetter(c)) {
        while (!IsDelimiter(m_Pos < m_Text.size() ? m_Text[m_Pos] : '\0')) m_Token += m_Text[m_Pos++];
        if (IsDigit(c)) {
            m_TokenType = tokNumber;
        } else if (int code = LookupKeyword(m_Token)) {
            m_TokenType = tokKeyword;
            m_TokenCode = code;
        } else {
            m_TokenType = tokName;
        }
        return;
    }
    // A character that starts no token: an empty token, nothing consumed.
}

void CExpressionParser::PutBack()
{
    m_Pos = m_Token.size() <= m_Pos ? m_Pos - m_Token.size() : 0;
}

void CExpressionParser::Report(const char* text)
{
    // One message per evaluation is enough: a text of many unmatched
    // parentheses would otherwise raise a box for each of them.
    if (m_Reported) return;
    m_Reported = true;
    m_Error = text;
    if (!m_Quiet) ErrorBox(text);
}

double CExpressionParser::EvalStatement()
{
    double result = 0.0;
    GetToken();
    if (m_Token.empty()) {
        // A blank text is 0; a text that starts with something no token
        // begins with is no expression.
        if (!(m_TokenType == tokDelimiter && m_TokenCode == kEnd)) Report("Непонятный символ в выражении");
        return result;
    }
    EvalSum(result);
    if (!(m_TokenType == tokDelimiter && m_TokenCode == kEnd)) {
        // m_Pos is already past the current token, so its length is subtracted: for "(1+2)3" m_Pos
        // is 6 and the rest starts at 5 with "3".
        std::string rest = m_Text.substr(m_Pos >= m_Token.size() ? m_Pos - m_Token.size() : 0);
        if (m_TokenType == tokNone) rest = m_Text.substr(m_Pos);
        Report(("Лишний текст после выражения: " + rest).c_str());
    }
    PutBack();
    return result;
}

void CExpressionParser::EvalSum(double& result)
{
    EvalProduct(result);
    // Folding at once groups from the left: 10-4-3 is (10-4)-3 = 3.
    while (!m_Token.empty() && (m_Token[0] == '+' || m_Token[0] == '-')) {
        char op = m_Token[0];
        GetToken();
        double right = 0.0;
        EvalProduct(right);
        ApplyOperator(op, result, right);
    }
}

void CExpressionParser::EvalProduct(double& result)
{
    EvalPower(result);
    while (!m_Token.empty() && (m_Token[0] == '*' || m_Token[0] == '/' || m_Token[0] == '%')) {
        char op = m_Token[0];
        GetToken();
        double right = 0.0;
        EvalPower(right);
        ApplyOperator(op, result, right);
    }
}

void CExpressionParser::EvalPower(double& result)
{
    EvalUnary(result);
    if (!m_Token.empty() && m_Token[0] == '^') {
        GetToken();
        double right = 0.0;
        // Recursion, not a loop, groups from the right: 2^3^2 is 2^9 = 512. It also allows a sign
        // in the exponent, as in 2^-1.
        EvalPower(right);
        ApplyOperator('^', result, right);
    }
}

void CExpressionParser::EvalUnary(double& result)
{
    char op = 0;
    if ((!m_Token.empty() && m_Token[0] == '-') || (m_TokenType == tokDelimiter && m_Token == "+")) {
        op = m_Token[0];
        GetToken();
    }
    // The sign is applied before EvalPower looks for "^", so -2^2 is (-2)^2 = 4. Only one sign is
    // taken here; a second one falls through to EvalPrimary as a missing operand.
    EvalParen(result);
    if (op) ApplyUnary(op, result);
}

void CExpressionParser::EvalParen(double& result)
{
    if (m_TokenType == tokDelimiter && m_Token == "(") {
        GetToken();
        EvalSum(result);
        if (m_Token != ")") {
            Report("Непарная скобка");
            return;
        }
        GetToken();
        return;
    }
    EvalPrimary(result);
}

void CExpressionParser::EvalPrimary(double& result)
{
    // The table is asked before any other reading, so a parameter whose name begins with a digit
    // wins over the number.
    if (m_Table.GetValue(m_Token.c_str(), result) == 0) {
        m_NamesUsed.push_back(m_Token);
        GetToken();
        return;
    }
    // A name token runs to the next operator, so "Width + 1" reads the
    // name "Width ". An exact name wins; otherwise the name without its
    // trailing blanks is tried before the text is read as a number.
    std::string trimmed = m_Token;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    if (m_TokenType == tokName && trimmed.size() != m_Token.size() && m_Table.GetValue(trimmed.c_str(), result) == 0) {
        m_NamesUsed.push_back(trimmed);
        GetToken();
        return;
    }
    std::string text = m_Token;
    // "1,5" is read as 1.5. Only the first comma is converted, so "1,2,3" stops after 1.2 and is
    // reported.
    size_t comma = text.find(',');
    if (comma != std::string::npos) text[comma] = '.';
    size_t used = 0;
    result = ParseNumberPrefix(text.c_str(), &used);
    switch (m_TokenType) {
    case tokNumber:
        // The value used marks where the number ended: "12 mm" stops at 2 and the letters after
        // the blank are reported, while "12 " passes.
        if (text.find_first_not_of(' ', used) != std::string::npos)
            Report(("Лишние символы в числе: " + m_Token).c_str());
        break;
    case tokName:
    // The keywords have no grammar here, so one that is not in the table is reported like an
    // unknown name.
    case tokKeyword:
    case tokQuoted:
        Report(("Нет параметра с именем \"" + trimmed + "\"").c_str());
        break;
    case tokNone:
        Report("Непонятный символ в выражении");
        break;
    default:
        // An operator, a parenthesis or the end where a number or a name
        // should stand.
        if (m_TokenType != tokError) Report("Пропущено число или имя параметра");
        break;
    }
    // A character that starts no token is not consumed, so this reads the same empty token again;
    // the operator loops end on an empty token, which lets the parse unwind.
    GetToken();
}

void CExpressionParser::ApplyOperator(char op, double& left, double right)
{
    switch (op) {
    case '+': left = left + right; break;
    case '-': left = left - right; break;
    case '*': left = left * right; break;
    case '/':
        // The division still takes place after the report, so 5/0 returns infinity; fmod by zero
        // gives NaN.
        if (right == 0.0) Report("Деление на ноль");
        left = left / right;
        break;
    case '%':
        if (right == 0.0) Report("Деление на ноль");
        left = std::fmod(left, right);
        break;
    case '^': left = std::pow(left, right); break;
    default: break;
    }
}

void CExpressionParser::ApplyUnary(char op, double& value)
{
    if (op == '-') value = -value;
}
