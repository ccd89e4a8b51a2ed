// Named parameters and the parameter tables that hold them.
//
// A parameter has a name, an expression text, the value of that expression
// and a changed flag. The document owns one table and every part owns one of
// its own; construction steps refer to parameters by their id, which is
// unique within its table and never reused.
#pragma once

#include "platform/collections.h"
#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

#include <string>
#include <vector>

class CArchive;
class CTableParams;

class CParametr : public CObject {
    DECLARE_SERIAL(CParametr)
public:
    CParametr() = default;
    CParametr(int id, CString name, double value, CString expression);

    void SetName(const char* name) { m_Name = name; }
    CString GetName() const { return m_Name; }
    CString GetExpression() const { return m_Expression; }

    // Stores the text and evaluates it at once in the table that holds the
    // parameter. The document finds that table (CVexoDoc::GetParamOwner, or
    // its own table through CVexoDoc::EvalExpression) and passes it here;
    // without a table the value stays as it was. The changed flag is left
    // to the caller.
    void SetExpression(const char* text, CTableParams* owner);

    // DWORD id, name, expression, double value. The changed flag is not
    // stored; a loaded parameter starts with it clear.
    void Serialize(CArchive& ar) override;

    CString m_Name;
    CString m_Expression;
    DWORD m_Id = 0;
    double m_Value = 0.0;
    BYTE m_Changed = 0;
};

class CTableParams : public CObject {
    DECLARE_SERIAL(CTableParams)
public:
    CTableParams() = default;
    CTableParams(const CTableParams&) = delete;
    CTableParams& operator=(const CTableParams&) = delete;
    ~CTableParams() override { DeleteAll(); }

    int GetCount() const { return static_cast<int>(m_Params.GetSize()); }
    // The parameter at the index; an index past the end reports and gives
    // null, a negative index is a caller error (std::invalid_argument).
    CParametr* GetParam(int index) const;

    // Appends the parameter and gives it the next id; the table owns it
    // from then on. A name already in the table adds nothing (the caller
    // keeps its object) and still answers 0. Null reports and answers 1.
    int AddParam(CParametr* param);

    // 0 and the value of the first parameter of exactly that name; 1 and the
    // output untouched when there is none.
    int GetValue(const char* name, double& value) const;
    CParametr* FindById(DWORD id) const;
    CParametr* FindParam(const char* name) const;
    CParametr* FindByName(const char* name) const { return FindParam(name); }
    bool Contains(const CParametr* param) const;

    void ClearChanged();
    // Re-evaluates every parameter after the parameters its expression uses,
    // so that a parameter using one listed after it takes that one's new
    // value in the same call (parameters that depend on nothing keep the
    // list order). A value that changes sets the flag. Parameters that use
    // each other in a circle cannot be ordered: they are evaluated once in
    // list order, the circle is reported, and the answer is 1; 0 otherwise.
    int Recalculate();

    // The value of an expression over this table's parameters (0 for null).
    // A text that is no well-formed expression is reported (once).
    double Evaluate(const char* text) const;
    // The same without any message: *error receives the first fault's text
    // (empty when the text is well-formed).
    double Evaluate(const char* text, std::string* error) const;
    // The names of this table's parameters that the expression uses.
    std::vector<std::string> NamesUsedBy(const char* text) const;

    // "p<n>" for the first n from `first` on that no parameter of the table
    // is named, so that a generated name never takes an existing one.
    CString FreeGeneratedName(int first) const;

    // Empties the list without destroying the parameters; ids restart at 1.
    void RemoveAll();
    // Destroys every parameter (last first); the next id is kept.
    void DeleteAll();

    DWORD GetNextId() const { return m_NextId; }

    // The parameters as an object array, then the DWORD next id.
    void Serialize(CArchive& ar) override;

    CTypedPtrArray<CObArray, CParametr*> m_Params;
    DWORD m_NextId = 1;
};
