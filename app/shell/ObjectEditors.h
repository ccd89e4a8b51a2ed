// Editors of the document's objects that are not figures (a figure edits
// itself through EditProperties). The project tree opens one on a double
// click; the area that owns the object's dialog registers it at start-up, so
// the tree needs no area's dialogs.
#pragma once

class CObject;
struct CRuntimeClass;
class CVexoDoc;

// Edits the object in its dialog; true when the user changed it.
using ObjectEditor = bool (*)(CVexoDoc* doc, CObject* object);
void SetObjectEditor(const CRuntimeClass* cls, ObjectEditor editor);
// The editor of the object's class or of its nearest base class that has
// one; null when none has.
ObjectEditor FindObjectEditor(const CObject* object);
