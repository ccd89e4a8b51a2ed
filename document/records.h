// The document's side of the records that other subsystems define
// (parameter tables, materials, colour schemes, view states, drawing sheets,
// machining operations): how the document makes them, which classes its
// lists accept when a file is read, and the reading of owned lists.
#pragma once

#include "platform/collections.h"
#include "platform/object.h"
#include "platform/types.h"

class CArchive;
class CColorScheme;
class CMaterial;
class CParametr;
class CTableParams;

CTableParams* NewTableParams();

// The classes of the document's record lists, found by name so that a list
// whose class is not linked in can still be stored and read while empty.
const CRuntimeClass* MaterialClass();
const CRuntimeClass* ColorSchemeClass();
const CRuntimeClass* OperationClass();
const CRuntimeClass* DraftClass();

// Moves a material's or a colour scheme's part path one level down.
void PushMaterialPartLevel(CMaterial* material, WORD level);
void PushColorSchemePartLevel(CColorScheme* scheme, WORD level);

// A parameter named "p<count + 1>" (with "2" appended while the name is
// taken) made from the expression and its value; null when the table
// refuses it.
CParametr* AddParamWithGeneratedName(CTableParams* table, const char* expression, double value);

// Reads an object array whose objects must be of the class (or derived from
// it) and appends them to the owner's list. When reading fails part way, the
// objects read completely are still appended (the owner frees them), and the
// exception goes on. A null class accepts only an empty list. Null entries
// are dropped and reported as damage of the file.
void ReadOwnedList(CArchive& ar, CObArray& owner, const CRuntimeClass* required);
// Stores the list; a null class is only allowed for an empty list.
void WriteOwnedList(CArchive& ar, CObArray& list);

// Destroys every object of the list, last first, and empties it.
void DeleteOwnedList(CObArray& list);

class CVexoDoc;
// The two materials every storey registers in the document ("Ceiling" and
// "Wall antiquewhite"), unless the document already has them.
void RegisterFloorMaterials(CVexoDoc* doc);
