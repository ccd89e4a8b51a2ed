// The commands that take figures out of the document and make or undo
// groups:
//   32841 "Удалить"          the selection, or object after object picked;
//   32783 "Разгруппировать"  the picked object's top group lets its members go;
//   32866 "Создать Группу"   a group of the selection (two or more objects),
//                            or of objects picked one after another.
// Each deletion is one undo step that puts the figures back; forming a
// group is one undo step; ungrouping cannot be undone (its step only says
// so).
#pragma once

#include "document/command_protocol.h"
#include "platform/dialog.h"

class CGroup;
class CVexoDoc;

namespace cmd {
inline constexpr UINT kUngroup = 32783;
inline constexpr UINT kDelete = 32841;
inline constexpr UINT kMakeGroup = 32866;
}  // namespace cmd

// How a dynamic group moves: turned about its axis line by the angle, or
// slid along it (its length).
class CGroupDynamicBox : public CDialog {
public:
    static constexpr UINT IDD = 793;
    static constexpr UINT IDC_ANGLE = 1079;
    static constexpr UINT IDC_ROTATE = 1298;
    static constexpr UINT IDC_MOVE = 1313;
    explicit CGroupDynamicBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    // The angle in radians (degrees, minutes and seconds separated by blanks).
    double AngleRadians() const;

    int m_MotionType = 0;  // 0 rotate, 1 move
    CString m_AngleText = "90";
};

// The line style of the group's own curve members (polylines, circles,
// splines, conics, sketches); nested groups keep theirs. -1 is solid.
void SetGroupMembersLineStyle(CGroup* group, short style);

void WorkDelete(int flag, CVexoDoc* doc, void* view);
void WorkUngroup(int flag, CVexoDoc* doc, void* view);
// Group by picking: the first click makes the group, the second puts it in
// the document, every further one adds a member; a miss ends the command.
void WorkGroupByPicking(int flag, CVexoDoc* doc, void* view);

int CmdDelete(CVexoDoc* doc);
int CmdUngroup(CVexoDoc* doc);
int CmdMakeGroup(CVexoDoc* doc);

// Adds the commands to the document's command map (once per document).
void RegisterGroupCommands(CVexoDoc* doc);
