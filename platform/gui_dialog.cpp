// Dialogs from templates, their controls and data exchange, on Qt widgets.
#include "platform/qt_internal.h"

#include "platform/messages.h"
#include "platform/picture_button.h"
#include "platform/shell.h"
#include "platform/winapp.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>

using namespace vexo_qt;

// Builds Qt widgets from dialog templates and lets the program drive them by numeric control id.
// CDialogAccess::Build looks up the template, BuildControls lays out the widgets, tags them with
// their ids in dynamic properties and connects their signals to the dialog's handlers, and
// OnInitDialog then loads the values through UpdateData(false). Later calls search the widget tree
// for the tag, so an untagged control cannot be reached. The DDX and DDV functions run in the
// order DoDataExchange calls them; a refused value throws CUserException, which UpdateData turns
// into false. Wrappers, radio runs and context menus are kept per dialog address until the
// dialog's destructor erases them.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {

// Per dialog: the wrappers handed out by GetDlgItem and the radio runs.
struct DialogState {
    // Owns the wrappers. A pointer from GetDlgItem lasts until RetireControl erases its entry,
    // Build resets the state for a new window, or the dialog is destroyed.
    std::map<UINT, std::unique_ptr<CWnd>> wrappers;
    // The buttons stand in template order, because a button's position in its run is the value
    // DDX_Radio exchanges. The widgets belong to Qt, not to this map.
    std::map<UINT, std::vector<QRadioButton*>> radioRuns;  // first id -> run
    std::map<UINT, UINT> controlMenus;                      // control id -> menu resource
};

std::map<const CDialog*, DialogState>& States()
{
    // Never destroyed: dialogs with static storage outlive ordinary statics.
    static auto* states = new std::map<const CDialog*, DialogState>;
    // Callers index this map with operator[], so a dialog without an entry gets an empty one on
    // first use.
    return *states;
}

// Gives null for a null dialog, for one without a widget and for an unknown id. The search goes
// through nested groups too, and the first match wins if an id occurs twice.
QWidget* FindControl(const CWnd* dlg, UINT id)
{
    QWidget* w = dlg ? W(dlg->m_hWnd) : nullptr;
    if (!w) return nullptr;
    for (QWidget* c : w->findChildren<QWidget*>())
        if (c->property("vexo_id").isValid() && c->property("vexo_id").toUInt() == id) return c;
    // A number box can carry two ids, its own and that of its spin buttons. Made with id 10 and
    // spin id 11 it answers to both, but a control whose own id is 11 is found first, in the loop
    // above.
    for (QWidget* c : w->findChildren<QWidget*>())
        if (c->property("vexo_spin").isValid() && c->property("vexo_spin").toUInt() == id) return c;
    return nullptr;
}

// A null widget gives an empty string, as each cast of null is null; GetDlgItemInt relies on this
// for ids that do not exist.
QString ControlText(QWidget* c)
{
    if (auto* e = qobject_cast<QLineEdit*>(c)) return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(c)) return p->toPlainText();
    if (auto* s = qobject_cast<QSpinBox*>(c)) return s->text();
    if (auto* b = qobject_cast<QComboBox*>(c)) return b->currentText();
    if (auto* l = qobject_cast<QLabel*>(c)) return l->text();
    if (auto* a = qobject_cast<QAbstractButton*>(c)) return a->text();
    if (auto* g = qobject_cast<QGroupBox*>(c)) return g->title();
    return c ? c->windowTitle() : QString();
}

void SetControlText(QWidget* c, const QString& t)
{
    if (auto* e = qobject_cast<QLineEdit*>(c)) e->setText(t);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(c)) p->setPlainText(t);
    else if (auto* s = qobject_cast<QSpinBox*>(c)) {
        bool ok = false;
        // A number goes in through setValue, which holds it to the box's range. Text that is no
        // number cannot be a value, so it is written straight into the line edit inside the spin
        // box.
        int v = t.trimmed().toInt(&ok);
        if (ok) s->setValue(v);
        else if (auto* le = s->findChild<QLineEdit*>()) le->setText(t);
    } else if (auto* b = qobject_cast<QComboBox*>(c)) {
        // In a combo that cannot be edited, a text missing from the items gives -1 here, and
        // setting that index clears the selection.
        int i = b->findText(t);
        if (b->isEditable()) b->setEditText(t);
        else b->setCurrentIndex(i);
    } else if (auto* l = qobject_cast<QLabel*>(c)) l->setText(t);
    else if (auto* a = qobject_cast<QAbstractButton*>(c)) a->setText(t);
    else if (auto* g = qobject_cast<QGroupBox*>(c)) g->setTitle(t);
}

void Tag(QWidget* w, UINT id)
{
    // The id 0xFFFF leaves the widget untagged, so many controls may share it and no lookup by id
    // returns one of them.
    if (id != 0xFFFF) w->setProperty("vexo_id", id);
}

// The square of a colour picker's colour, shown on its button.
void SetPickerSwatch(QPushButton* b, COLORREF colour)
{
    QPixmap square(20, 14);
    square.fill(Color(colour));
    b->setIcon(QIcon(square));
}

// The items of a menu resource into a menu; a chosen item reaches the
// dialog's OnButton.
void FillDialogMenu(CDialog* dlg, QWidget* box, QMenu* menu, const std::vector<CMenu::Item>& items)
{
    for (const CMenu::Item& item : items) {
        if (item.popup) {
            FillDialogMenu(dlg, box, menu->addMenu(Q(item.text.c_str())), item.items);
        } else if (item.id == 0) {
            // Id 0 on an item that is no popup stands for a separator, so a command can never have
            // the id 0. ShowControlMenu uses 0 for "nothing chosen" on the same ground.
            menu->addSeparator();
        } else {
            QAction* a = menu->addAction(Q(item.text.c_str()));
            a->setProperty("vexo_id", item.id);
            // With box as the context object the connection ends when the box is destroyed, so the
            // captured dialog pointer is not used through a menu that outlived its window.
            QObject::connect(a, &QAction::triggered, box, [dlg, id = item.id] { dlg->OnButton(id); });
        }
    }
}

// Builds the controls of a template into the dialog widget.
void BuildControls(CDialog* dlg, QDialog* box, const CDialogTemplate& t)
{
    auto* top = new QVBoxLayout(box);
    if (const std::vector<CMenu::Item>* items = t.menu ? FindMenuResource(t.menu) : nullptr) {
        auto* bar = new QMenuBar(box);
        for (const CMenu::Item& item : *items) {
            if (item.popup) {
                FillDialogMenu(dlg, box, bar->addMenu(Q(item.text.c_str())), item.items);
            } else if (item.id != 0) {
                QAction* a = bar->addAction(Q(item.text.c_str()));
                QObject::connect(a, &QAction::triggered, box, [dlg, id = item.id] { dlg->OnButton(id); });
            }
        }
        top->setMenuBar(bar);
    }
    // The layouts of the groups now open, innermost last. The first entry is the dialog's own
    // layout and stays there to the end.
    std::vector<QBoxLayout*> stack{top};
    // While row is null each control takes a line of its own in the innermost group; otherwise
    // controls are added side by side until rowEnd or a group border resets it.
    QBoxLayout* row = nullptr;
    QButtonGroup* radios = nullptr;
    UINT radioFirst = 0;
    // Tells the end of the function whether a button row has already taken the free space, so that
    // it is not shared with a second stretch below.
    bool stretched = false;
    DialogState& state = States()[dlg];
    auto place = [&](QWidget* w) {
        if (row) row->addWidget(w);
        else stack.back()->addWidget(w);
    };
    auto placeLabelled = [&](const std::string& label, QWidget* w) {
        if (label.empty()) {
            place(w);
            return;
        }
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel(Q(label.c_str())));
        // The stretch factor of 1 gives the control the width that its label leaves over.
        h->addWidget(w, 1);
        if (row) row->addLayout(h);
        else stack.back()->addLayout(h);
    };
    for (const auto& c : t.controls) {
        // Any other control ends the current run of radio buttons. Radios 10 and 11, a label, then
        // radio 12 give two runs: 10 with two buttons and 12 with one, each exclusive within
        // itself.
        if (c.kind != "radio") radios = nullptr;
        if (c.rowStart) {
            // The buttons' row at the bottom: free space goes above it.
            // Picture buttons (button columns of panels) stay packed at the top.
            if (c.kind == "button" && c.depth == 0 && !c.image) {
                stack.front()->addStretch(1);
                stretched = true;
            }
            row = new QHBoxLayout;
            stack.back()->addLayout(row);
        }
        QWidget* made = nullptr;
        if (c.kind == "label") {
            auto* l = new QLabel(Q(c.text.c_str()));
            // A label on a line of its own wraps with the box; one beside
            // other controls keeps its text on one line, else the row
            // squeezes it into a clipped column.
            l->setWordWrap(!row);
            made = l;
            place(l);
        } else if (c.kind == "edit" && c.multiline) {
            // A long text (reports, logs): several lines with scroll bars.
            auto* e = new QPlainTextEdit(Q(c.text.c_str()));
            e->setReadOnly(c.readOnly);
            if (c.width || c.height) e->setMinimumSize(c.width, c.height);
            // textChanged also fires when the program sets the text, so loading this control
            // through SetControlText calls OnControlChange. The single-line edit below uses
            // textEdited, which reports typing alone. The initial text is set before the
            // connection and is not reported.
            QObject::connect(e, &QPlainTextEdit::textChanged, box, [dlg, id = c.id] { dlg->OnControlChange(id); });
            made = e;
            placeLabelled(c.label, e);
        } else if (c.kind == "edit") {
            auto* e = new QLineEdit(Q(c.text.c_str()));
            e->setReadOnly(c.readOnly);
            if (c.centred) e->setAlignment(Qt::AlignHCenter);
            if (c.password) e->setEchoMode(QLineEdit::Password);
            // The validator holds back typed characters other than digits but lets the edit be
            // empty, so an exchange into a number must still handle empty text.
            if (c.digitsOnly) e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
            if (c.upperCase)
                QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
                    // Slots run in the order they were connected, so this one must stay ahead of
                    // the OnControlChange connection below; the dialog then reads text that is
                    // already in upper case.
                    const QString upper = text.toUpper();
                    if (upper == text) return;
                    // setText moves the caret to the end, which would disturb typing in the middle
                    // of the text, so the position is kept and put back. setText does not emit
                    // textEdited, so this slot does not call itself.
                    const int caret = e->cursorPosition();
                    e->setText(upper);
                    e->setCursorPosition(caret);
                });
            QObject::connect(e, &QLineEdit::textEdited, box, [dlg, id = c.id] { dlg->OnControlChange(id); });
            made = e;
            placeLabelled(c.label, e);
        } else if (c.kind == "number") {
            auto* s = new QSpinBox;
            // The range has to come before the value, since setValue cuts to the range in force.
            // With Qt's default of 0 to 99, a position of 150 set first would end up as 99.
            s->setRange(c.rangeMin, c.rangeMax);
            s->setValue(c.position);
            if (c.spinId) s->setProperty("vexo_spin", c.spinId);
            QObject::connect(s, &QSpinBox::valueChanged, box, [dlg, id = c.id] { dlg->OnControlChange(id); });
            made = s;
            placeLabelled(c.label, s);
        } else if (c.kind == "check") {
            auto* b = new QCheckBox(Q(c.text.c_str()));
            // clicked does not fire on setChecked, so loading values runs no command. It goes to
            // OnButton and not to ClickDlgButton, because that toggles the box and would undo the
            // click that has just been made.
            if (c.action) QObject::connect(b, &QCheckBox::clicked, box, [dlg, id = c.id] { dlg->OnButton(id); });
            made = b;
            place(made);
        } else if (c.kind == "radio") {
            auto* r = new QRadioButton(Q(c.text.c_str()));
            // A run starts at the first radio after another kind of control, or wherever the
            // template asks for a new group. Its first id becomes the key under which DDX_Radio
            // finds the run.
            if (!radios || c.newGroup) {
                radios = new QButtonGroup(box);
                radioFirst = c.id;
            }
            radios->addButton(r);
            state.radioRuns[radioFirst].push_back(r);
            if (c.action) QObject::connect(r, &QRadioButton::clicked, box, [dlg, id = c.id] { dlg->OnButton(id); });
            made = r;
            place(r);
        } else if (c.kind == "button") {
            auto* b = new QPushButton(Q(c.text.c_str()));
            b->setDefault(c.isDefault);
            // Qt makes push buttons in a dialog auto-default, which lets Enter press whichever of
            // them has the focus. With that off, Enter goes to the button marked as default.
            b->setAutoDefault(false);
            // A picture button keeps its size whether or not its picture is
            // loaded yet (the owner loads it with SetButtonImage).
            if (c.image) b->setFixedSize(38, 30);
            // ClickDlgButton sends IDOK and IDCANCEL to OnOK and OnCancel and other ids to
            // OnButton, so a user's click and a click made by the program take the same path.
            QObject::connect(b, &QPushButton::clicked, box, [dlg, id = c.id] { dlg->ClickDlgButton(id); });
            made = b;
            place(b);
        } else if (c.kind == "combo") {
            auto* b = new QComboBox;
            // This signal follows changes made by the program as well as by the user, so the
            // methods of CComboBox that add, clear or select items block signals while they work.
            QObject::connect(b, &QComboBox::currentIndexChanged, box, [dlg, id = c.id] { dlg->OnControlChange(id); });
            made = b;
            placeLabelled(c.label, b);
        } else if (c.kind == "list") {
            auto* l = new QListWidget;
            if (c.multiSelect) l->setSelectionMode(QAbstractItemView::ExtendedSelection);
            if (c.fixedFont) l->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            if (c.width || c.height) l->setMinimumSize(c.width, c.height);
            // Not limited to the user either: a selection made through CListBox, which blocks
            // nothing, reaches OnControlChange as well.
            QObject::connect(l, &QListWidget::itemSelectionChanged, box, [dlg, id = c.id] { dlg->OnControlChange(id); });
            QObject::connect(l, &QListWidget::itemDoubleClicked, box, [dlg, id = c.id] { dlg->OnListDblClk(id); });
            made = l;
            place(l);
        } else if (c.kind == "pane") {
            auto* p = new QFrame;
            p->setMinimumSize(c.width, c.height);
            p->setLayout(new QVBoxLayout);
            // Without margins a widget added to this layout fills the frame to its edges.
            p->layout()->setContentsMargins(0, 0, 0, 0);
            made = p;
            place(p);
        } else if (c.kind == "slider") {
            auto* s = new QSlider(Qt::Horizontal);
            s->setRange(c.rangeMin, c.rangeMax);
            s->setValue(c.position);
            if (c.width) s->setMinimumWidth(c.width);
            QObject::connect(s, &QSlider::valueChanged, box, [dlg, id = c.id] { dlg->OnControlChange(id); });
            made = s;
            // A slider shows no text itself, so the control's text serves as the label beside it,
            // and the label is used when the text is empty.
            placeLabelled(c.text.empty() ? c.label : c.text, s);
        } else if (c.kind == "colour") {
            auto* b = new QPushButton(Q(c.text.c_str()));
            b->setAutoDefault(false);
            // The property holds the colour and also marks the button as a colour picker:
            // ClickDlgButton and GetDlgItem test whether it is valid. It must therefore be set
            // even before a colour is chosen; it starts as white.
            b->setProperty("vexo_colour", static_cast<uint>(RGB(255, 255, 255)));
            SetPickerSwatch(b, RGB(255, 255, 255));
            QObject::connect(b, &QPushButton::clicked, box, [dlg, b, id = c.id] {
                COLORREF colour = b->property("vexo_colour").toUInt();
                // Leaving the colour dialog with anything but IDOK keeps the old colour and swatch
                // and reports no change.
                if (ChooseColorDialog(colour, dlg) != IDOK) return;
                b->setProperty("vexo_colour", static_cast<uint>(colour));
                SetPickerSwatch(b, colour);
                dlg->OnControlChange(id);
            });
            made = b;
            place(b);
        } else if (c.kind == "line") {
            auto* f = new QFrame;
            f->setFrameShape(QFrame::HLine);
            f->setFrameShadow(QFrame::Sunken);
            made = f;
            place(f);
        } else if (c.kind == "bitmap") {
            auto* l = new QLabel;
            QImage img = ResourceImage(c.image);
            // When the picture cannot be had, the control's text takes its place.
            if (!img.isNull()) l->setPixmap(QPixmap::fromImage(img));
            else l->setText(Q(c.text.c_str()));
            made = l;
            place(l);
        } else if (c.kind == "group") {
            auto* g = new QGroupBox(Q(c.text.c_str()));
            auto* v = new QVBoxLayout(g);
            made = g;
            place(g);
            // Controls that follow go into the group's layout until its endgroup. The row is
            // dropped because it belongs to the layout outside.
            stack.push_back(v);
            row = nullptr;
        } else if (c.kind == "endgroup") {
            // The dialog's own layout is never popped, so a surplus endgroup does no harm and
            // stack.back() stays valid.
            if (stack.size() > 1) stack.pop_back();
            row = nullptr;
        }
        // An endgroup or an unknown kind makes no widget, and so there is nothing to tag or hide.
        if (made) {
            Tag(made, c.id);
            if (c.hidden) made->hide();
        }
        if (c.rowEnd) {
            if (row) row->addStretch(0);
            row = nullptr;
        }
    }
    // Pages without buttons keep their controls at the top.
    if (!stretched) top->addStretch(1);
}

// The parameters are long long so that the bounds of both int and UINT fit without change.
QString RangeText(long long a, long long b)
{
    return QString::fromUtf8("Введите целое число от %1 до %2.").arg(a).arg(b);
}

// A dialog window whose Esc key and close box run the dialog's own cancel,
// as a cancel button would: commands that keep a modeless box open end
// their input there, which hiding the window alone would skip.
class DialogWidget : public Forwarding<QDialog> {
public:
    DialogWidget(CDialog* owner, QWidget* parent) : Forwarding<QDialog>(owner, parent), m_Dialog(owner) {}
    void reject() override
    {
        // OnCancel decides whether the box closes. EndDialog closes it with done() or hide(),
        // neither of which calls reject(), so this does not run in a circle. Without an owner in
        // link Qt's own reject closes the box.
        if (link.owner) m_Dialog->OnCancel();
        else QDialog::reject();
    }

private:
    CDialog* m_Dialog;
};

}  // namespace

struct CDialogAccess {
    static void Build(CDialog* d)
    {
        // An existing window is kept with its contents, so Create and DoModal can be called again
        // on the same dialog.
        if (d->m_hWnd) return;
        AfxEnsureToolkit();
        // Drops wrappers and radio runs of an earlier window, whose widgets are not those about to
        // be made. It must come before BuildControls, which fills the runs.
        States()[d] = DialogState{};
        // The box is parented to the top-level window around the parent, not to the parent itself,
        // and to the main widget when the parent has no window.
        QWidget* parent = d->m_pParentWnd && d->m_pParentWnd->m_hWnd ? W(d->m_pParentWnd->m_hWnd)->window()
                                                                        : MainWidget();
        auto* box = new DialogWidget(d, parent);
        box->paintThroughOwner = false;
        const CDialogTemplate* t = FindDialogTemplate(d->m_nIDTemplate);
        // Without a template the box is still made and attached, just with no caption and no
        // controls.
        if (t) {
            box->setWindowTitle(Q(t->caption.c_str()));
            BuildControls(d, box, *t);
        }
        // Attaching comes last, so lookups by id begin to work once all the controls are in place.
        d->Attach(H(box), d->m_nIDTemplate, d->m_pParentWnd, true);
    }
};

// Only the id and the parent are kept here; the window is made by Create, CreateAsChild or
// DoModal. Control lookups before that find nothing.
CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog()
{
    // Destroys the wrappers too, so pointers from GetDlgItem must not be used after the dialog is
    // gone. It also keeps a later dialog at the same address from inheriting this one's state.
    States().erase(this);
}

const CDialogTemplate* CDialog::GetTemplate() const { return FindDialogTemplate(m_nIDTemplate); }

bool CDialog::Create(CWnd* parent)
{
    if (parent) m_pParentWnd = parent;
    // An existing window is left as it is and OnInitDialog does not run again, unlike in
    // CreateAsChild.
    if (m_hWnd) return true;
    CDialogAccess::Build(this);
    m_bModal = false;
    // The result of OnInitDialog does not count: Create reports success even when it returns
    // false.
    return OnInitDialog() || true;
}

bool CDialog::CreateAsChild(CWnd* parent)
{
    if (parent) m_pParentWnd = parent;
    if (!m_hWnd) {
        CDialogAccess::Build(this);
        QWidget* w = W(m_hWnd);
        // The Qt::Widget flag turns the dialog from a window of its own into a plain child inside
        // the parent. Changing the parent hides a widget, so it has to be shown afterwards.
        w->setParent(parent && parent->m_hWnd ? W(parent->m_hWnd) : nullptr, Qt::Widget);
    }
    m_bModal = false;
    // Runs on each call, also for a window that already existed, so calling this again reloads the
    // controls from the members.
    OnInitDialog();
    return true;
}

INT_PTR CDialog::DoModal()
{
    // Must be read before Build, which sets m_hWnd. A new or hidden box is initialised; one
    // already on screen keeps what its controls hold.
    bool fresh = !m_hWnd;
    CDialogAccess::Build(this);
    m_bModal = true;
    if (fresh || !IsWindowVisible()) OnInitDialog();
    auto* box = static_cast<QDialog*>(W(m_hWnd));
    // Set in advance so that a box closed without EndDialog reports a cancel. The value returned
    // is this member and not the one from exec().
    m_nModalResult = IDCANCEL;
    ModalScope modal;
    int r = box->exec();
    m_bModal = false;
    (void)r;
    return m_nModalResult;
}

void CDialog::EndDialog(int result)
{
    // Stored before the box closes, because done() ends the exec() in DoModal, which then returns
    // this member. A modeless box is merely hidden and keeps its widgets and wrappers for the next
    // showing.
    m_nModalResult = result;
    if (!m_hWnd) return;
    auto* box = static_cast<QDialog*>(W(m_hWnd));
    if (m_bModal) box->done(result);
    else box->hide();
}

bool CDialog::OnInitDialog()
{
    // Loads the members into the controls. Items of combos and lists must be there by then, as
    // DDX_CBIndex and DDX_LBIndex can only select an item that exists.
    UpdateData(false);
    return true;
}

void CDialog::OnOK()
{
    // A refused value leaves the box open, with the focus on the control at fault.
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }
void CDialog::OnButton(UINT) {}
// FillPopup asks this for each command whenever a context menu opens, so the answer may change
// between openings. Items of the dialog's menu bar are not asked about.
bool CDialog::IsMenuCommandEnabled(UINT) { return true; }

namespace {

// Turns a control's context-menu requests (mouse or keyboard) into its
// dialog's menu.
class ControlMenuFilter : public QObject {
public:
    // The parent is the watched control, so Qt deletes the filter together with it.
    ControlMenuFilter(CDialog* dlg, UINT id, QObject* parent) : QObject(parent), m_Dlg(dlg), m_Id(id) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::ContextMenu) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        auto* ce = static_cast<QContextMenuEvent*>(e);
        // From the keyboard the menu opens just inside the control.
        const QPoint at =
            ce->reason() == QContextMenuEvent::Keyboard ? w->mapToGlobal(QPoint(5, 5)) : ce->globalPos();
        m_Dlg->ShowControlMenu(m_Id, CPoint(at.x(), at.y()));
        // Returning true stops the event here, so the control does not open a context menu of its
        // own on top of the dialog's.
        return true;
    }

private:
    CDialog* m_Dlg;
    UINT m_Id;
};

// The items of the first popup of a menu resource; null when there is none.
const std::vector<CMenu::Item>* FirstPopupItems(UINT menuId)
{
    const std::vector<CMenu::Item>* items = FindMenuResource(menuId);
    if (!items) return nullptr;
    for (const CMenu::Item& item : *items)
        if (item.popup) return &item.items;
    return nullptr;
}

// Connects nothing, unlike FillDialogMenu: the id is stored in the action's data, and
// ShowControlMenu reads it from the action that exec() returns.
void FillPopup(CDialog* dlg, QMenu* menu, const std::vector<CMenu::Item>& items)
{
    for (const CMenu::Item& item : items) {
        if (item.popup) {
            FillPopup(dlg, menu->addMenu(Q(item.text.c_str())), item.items);
        } else if (item.id == 0) {
            menu->addSeparator();
        } else {
            QAction* a = menu->addAction(Q(item.text.c_str()));
            a->setData(item.id);
            a->setProperty("vexo_id", item.id);
            a->setEnabled(dlg->IsMenuCommandEnabled(item.id));
        }
    }
}

}  // namespace

bool CDialog::SetControlMenu(UINT controlId, UINT menuId)
{
    QWidget* c = FindControl(this, controlId);
    // The menu is checked now, so a wrong control id or a resource without a popup shows up as
    // false at set-up and not as a menu that fails to open.
    if (!c || !FirstPopupItems(menuId)) return false;
    // A second call for the same control replaces its menu; the filter looks the menu up by
    // control id when it opens and need not be renewed.
    States()[this].controlMenus[controlId] = menuId;
    // One filter a control, however often the dialog is initialised.
    if (!c->property("vexo_menu_filter").toBool()) {
        c->installEventFilter(new ControlMenuFilter(this, controlId, c));
        c->setProperty("vexo_menu_filter", true);
    }
    return true;
}

void CDialog::ShowControlMenu(UINT controlId, CPoint screen)
{
    const auto& menus = States()[this].controlMenus;
    const auto found = menus.find(controlId);
    if (found == menus.end()) return;
    const std::vector<CMenu::Item>* items = FirstPopupItems(found->second);
    QWidget* c = FindControl(this, controlId);
    if (!items || !c) return;
    UINT chosen = 0;
    {
        QMenu popup(c);
        FillPopup(this, &popup, *items);
        QAction* a = popup.exec(QPoint(screen.x, screen.y));
        // exec() gives null when the menu is dismissed, and chosen then stays 0 and no command
        // runs.
        if (a && a->isEnabled()) chosen = a->data().toUInt();
    }
    // The menu is gone before its command runs.
    if (chosen) OnButton(chosen);
}
void CDialog::OnControlChange(UINT) {}
void CDialog::OnListDblClk(UINT) {}
void CDialog::DoDataExchange(CDataExchange*) {}

// With save true the controls are read into the members, otherwise the members are written to the
// controls. Members read before a refused value keep their new contents; nothing is rolled back.
bool CDialog::UpdateData(bool save)
{
    CDataExchange dx(this, save);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        // m_nLastId is the control of the latest DDX call. A DDV call must therefore directly
        // follow the DDX call of its own control, or the focus lands on another one.
        if (QWidget* c = FindControl(this, dx.m_nLastId)) c->setFocus();
        return false;
    }
    return true;
}

std::set<UINT> CDialog::ExchangedControlIds()
{
    CDataExchange dx(this, true);
    // In a probe Prepare notes each id and returns null, and the DDV checks return at once, so no
    // control is read and no member changed by them. This works before the window exists. Other
    // code in DoDataExchange still runs.
    dx.m_bProbe = true;
    DoDataExchange(&dx);
    return dx.m_Probed;
}

void CDialog::ClickDlgButton(UINT id)
{
    QWidget* c = FindControl(this, id);
    // A colour picker opens its colour dialog as a click of the user would.
    if (c && c->property("vexo_colour").isValid()) {
        if (auto* b = qobject_cast<QPushButton*>(c)) b->click();
        return;
    }
    // A click made by the program has to change the state itself, before the handler reads it.
    // setChecked and toggle do not emit clicked, so OnButton runs once and not twice.
    if (auto* r = qobject_cast<QRadioButton*>(c)) r->setChecked(true);
    else if (auto* b = qobject_cast<QCheckBox*>(c)) b->toggle();
    if (id == IDOK) OnOK();
    else if (id == IDCANCEL) OnCancel();
    else OnButton(id);
}

bool CDialog::HasControl(UINT id) const { return FindControl(this, id) != nullptr; }

bool SetDialogButtonImage(CDialog* dlg, UINT id, UINT imageId)
{
    auto* b = qobject_cast<QPushButton*>(FindControl(dlg, id));
    if (!b) return false;
    QImage img = ResourceImage(imageId);
    // False means there is no such push button. A missing picture still counts as success, and the
    // button keeps its text, which is cleared only once an icon is set.
    if (img.isNull()) return true;
    QPixmap pm = QPixmap::fromImage(img);
    // Disabled buttons show a faded picture that is still recognisable.
    QIcon icon(pm);
    b->setIcon(icon);
    b->setIconSize(pm.size());
    b->setText(QString());
    return true;
}

bool CDialog::RetireControl(UINT id)
{
    QWidget* c = FindControl(this, id);
    if (!c) return false;
    QSizePolicy keep = c->sizePolicy();
    // The hidden control keeps its space in the layout, so its neighbours do not move.
    keep.setRetainSizeWhenHidden(true);
    c->setSizePolicy(keep);
    c->hide();
    // An invalid QVariant removes the property, so the control's own id no longer leads to it and
    // calls that use the id act as if there were no control.
    c->setProperty("vexo_id", QVariant());
    // Destroys the wrapper, so a pointer obtained from GetDlgItem for this id must not be used any
    // more.
    States()[this].wrappers.erase(id);
    return true;
}

void CDialog::SetDlgItemText(UINT id, const char* text)
{
    if (QWidget* c = FindControl(this, id)) SetControlText(c, Q(text));
}

CString CDialog::GetDlgItemText(UINT id) const
{
    QWidget* c = FindControl(this, id);
    return c ? C(ControlText(c)) : CString();
}

void CDialog::SetDlgItemInt(UINT id, int value) { SetDlgItemText(id, std::to_string(value).c_str()); }

int CDialog::GetDlgItemInt(UINT id, bool* ok) const
{
    bool good = false;
    // Spaces around the number are ignored: " 42 " gives 42. Empty text, other characters, a
    // number too large for int and a missing control all give 0 with ok set to false, so ok is the
    // way to tell them from a real 0.
    int v = ControlText(FindControl(this, id)).trimmed().toInt(&good);
    if (ok) *ok = good;
    return good ? v : 0;
}

void CDialog::CheckDlgButton(UINT id, int check)
{
    if (auto* b = qobject_cast<QAbstractButton*>(FindControl(this, id))) b->setChecked(check != 0);
}

int CDialog::IsDlgButtonChecked(UINT id) const
{
    auto* b = qobject_cast<QAbstractButton*>(FindControl(this, id));
    return b && b->isChecked() ? 1 : 0;
}

void CDialog::CheckRadioButton(UINT first, UINT last, UINT check)
{
    // Both ends are included, and ids in between that have no button are passed over.
    for (UINT id = first; id <= last; ++id) CheckDlgButton(id, id == check);
}

CRect CDialog::MapDialogRect(const CRect& r) const
{
    QFontMetrics fm(m_hWnd ? W(m_hWnd)->font() : QApplication::font());
    // Four horizontal units make one average character width and eight vertical units one font
    // height. With a width of 7 and a height of 15 the factors are 1.75 and 1.875, so a right edge
    // of 50 becomes 87 and a bottom edge of 14 becomes 26, fractions being cut off. Without a
    // window the application's font is used.
    double bx = fm.averageCharWidth() / 4.0, by = fm.height() / 8.0;
    return CRect(static_cast<int>(r.left * bx), static_cast<int>(r.top * by), static_cast<int>(r.right * bx),
                 static_cast<int>(r.bottom * by));
}

// GetDlgItem: a wrapper of the kind of the control.
CWnd* CWnd::GetDlgItem(UINT id) const
{
    QWidget* c = FindControl(this, id);
    if (!c) return nullptr;
    const CDialog* dlg = DynamicDowncast<CDialog>(this);
    static auto* others = new std::map<const CWnd*, DialogState>;
    DialogState& state = dlg ? States()[dlg] : (*others)[this];
    // The wrapper is made on the first request and returned again later, so callers get the same
    // pointer for an id and must not delete it.
    auto& slot = state.wrappers[id];
    if (!slot) {
        // A number box yields two wrappers: a CSpinButtonCtrl under its spin id and a CEdit under
        // its own id, both on the same widget.
        bool spinId = c->property("vexo_spin").isValid() && c->property("vexo_spin").toUInt() == id;
        // The order of the tests matters: a colour picker is a push button as well, so it must be
        // recognised before the test for QAbstractButton, which would make it a plain CButton.
        if (spinId) slot = std::make_unique<CSpinButtonCtrl>();
        else if (qobject_cast<QSlider*>(c)) slot = std::make_unique<CSliderCtrl>();
        else if (c->property("vexo_colour").isValid()) slot = std::make_unique<CColourPicker>();
        // Multi-line edits are edits too: their selection and text go
        // through CEdit like a single line's.
        else if (qobject_cast<QLineEdit*>(c) || qobject_cast<QSpinBox*>(c) || qobject_cast<QPlainTextEdit*>(c))
            slot = std::make_unique<CEdit>();
        else if (qobject_cast<QAbstractButton*>(c)) slot = std::make_unique<CButton>();
        else if (qobject_cast<QComboBox*>(c)) slot = std::make_unique<CComboBox>();
        else if (qobject_cast<QListWidget*>(c)) slot = std::make_unique<CListBox>();
        else slot = std::make_unique<CWnd>();
        slot->Attach(H(c), id, const_cast<CWnd*>(this), false);
    }
    return slot.get();
}

// ---------------------------------------------------------------- exchange

void CDataExchange::Fail() { throw CUserException(); }
// The id is used in two places: UpdateData sets the focus by it after a failure, and DDV_MaxChars
// finds its edit by it.
void CDataExchange::PrepareCtrl(UINT id) { m_nLastId = id; }

namespace {

// Null means either a probe or a control that does not exist. The DDX functions return on null in
// both cases, leaving the member as it was.
QWidget* Prepare(CDataExchange* dx, UINT id)
{
    dx->PrepareCtrl(id);
    if (dx->m_bProbe) {
        dx->m_Probed.insert(id);
        return nullptr;
    }
    return FindControl(dx->m_pDlgWnd, id);
}

void FailWith(CDataExchange* dx, const QString& text)
{
    AfxMessageBox(text.toUtf8().constData(), MB_OK | MB_ICONEXCLAMATION);
    // Fail throws, so FailWith does not return, and the assignments that follow it in the callers
    // run only for accepted values. The message is closed before UpdateData moves the focus.
    dx->Fail();
}

}  // namespace

void DDX_Text(CDataExchange* dx, UINT id, CString& value)
{
    QWidget* c = Prepare(dx, id);
    if (!c) return;
    if (dx->m_bSaveAndValidate) value = C(ControlText(c));
    else SetControlText(c, Q(value));
}

void DDX_Text(CDataExchange* dx, UINT id, int& value)
{
    QWidget* c = Prepare(dx, id);
    if (!c) return;
    if (!dx->m_bSaveAndValidate) {
        SetControlText(c, QString::number(value));
        return;
    }
    bool ok = false;
    int v = ControlText(c).trimmed().toInt(&ok);
    // Empty text, stray characters and numbers outside the range of int are refused alike, and
    // value keeps its old contents.
    if (!ok) FailWith(dx, QString::fromUtf8("Введите целое число."));
    value = v;
}

void DDX_Text(CDataExchange* dx, UINT id, UINT& value)
{
    QWidget* c = Prepare(dx, id);
    if (!c) return;
    if (!dx->m_bSaveAndValidate) {
        SetControlText(c, QString::number(value));
        return;
    }
    bool ok = false;
    uint v = ControlText(c).trimmed().toUInt(&ok);
    // A negative number such as -5 fails here as well, because toUInt does not accept it.
    if (!ok) FailWith(dx, QString::fromUtf8("Введите положительное целое число."));
    value = v;
}

void DDX_Text(CDataExchange* dx, UINT id, double& value)
{
    QWidget* c = Prepare(dx, id);
    if (!c) return;
    if (!dx->m_bSaveAndValidate) {
        // Fifteen significant digits keep a decimal value readable: 0.1 is shown as 0.1, without
        // the digits of its binary rounding.
        SetControlText(c, QString::number(value, 'g', 15));
        return;
    }
    std::string s = ControlText(c).trimmed().toStdString();
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an old ERANGE would otherwise
    // refuse a good number.
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    // The whole text must be used up: "1.5x" stops at the x and is refused. Empty text needs its
    // own test, as end then points at the closing zero. isfinite turns away "inf" and "nan", which
    // strtod accepts.
    if (s.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v))
        FailWith(dx, QString::fromUtf8("Введите число."));
    value = v;
}

void DDX_Text(CDataExchange* dx, UINT id, float& value)
{
    double d = value;
    DDX_Text(dx, id, d);
    // The value makes a detour through double and is written back only when saving. A load or a
    // probe leaves the member untouched, with no rounding.
    if (dx->m_bSaveAndValidate && !dx->m_bProbe) value = static_cast<float>(d);
}

void DDX_Check(CDataExchange* dx, UINT id, BOOL& value)
{
    auto* b = qobject_cast<QAbstractButton*>(Prepare(dx, id));
    if (!b) return;
    if (dx->m_bSaveAndValidate) value = b->isChecked() ? 1 : 0;
    else b->setChecked(value != 0);
}

void DDX_Radio(CDataExchange* dx, UINT firstId, int& value)
{
    QWidget* c = Prepare(dx, firstId);
    if (!c) return;
    auto& runs = States()[dx->m_pDlgWnd].radioRuns;
    auto it = runs.find(firstId);
    // Only the first id of a run is a key. With any other id the value is neither read nor
    // written.
    if (it == runs.end()) return;
    auto& run = it->second;
    if (dx->m_bSaveAndValidate) {
        // Stays -1 when no button is checked. In a run of 10, 11 and 12 with 11 checked, the value
        // saved is 1: the position, not the id.
        value = -1;
        for (size_t i = 0; i < run.size(); ++i)
            if (run[i]->isChecked()) value = static_cast<int>(i);
    } else {
        for (size_t i = 0; i < run.size(); ++i) run[i]->setChecked(static_cast<int>(i) == value);
    }
}

void DDX_CBIndex(CDataExchange* dx, UINT id, int& index)
{
    auto* b = qobject_cast<QComboBox*>(Prepare(dx, id));
    if (!b) return;
    if (dx->m_bSaveAndValidate) index = b->currentIndex();
    else b->setCurrentIndex(index);
}

void DDX_CBString(CDataExchange* dx, UINT id, CString& value)
{
    auto* b = qobject_cast<QComboBox*>(Prepare(dx, id));
    if (!b) return;
    // On loading, SetControlText picks the matching item in a fixed list, or puts the text into an
    // editable combo even if no item has it.
    if (dx->m_bSaveAndValidate) value = C(b->currentText());
    else SetControlText(b, Q(value));
}

void DDX_LBIndex(CDataExchange* dx, UINT id, int& index)
{
    auto* l = qobject_cast<QListWidget*>(Prepare(dx, id));
    if (!l) return;
    if (dx->m_bSaveAndValidate) index = l->currentRow();
    else l->setCurrentRow(index);
}

CString RangeMessageInt(long long a, long long b) { return C(RangeText(a, b)); }

void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal)
{
    // Ranges are checked on saving only, so a member outside its range can still be loaded and
    // shown.
    if (dx->m_bProbe || !dx->m_bSaveAndValidate) return;
    if (value < minVal || value > maxVal) FailWith(dx, RangeText(minVal, maxVal));
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minVal, UINT maxVal)
{
    if (dx->m_bProbe || !dx->m_bSaveAndValidate) return;
    if (value < minVal || value > maxVal) FailWith(dx, RangeText(minVal, maxVal));
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double minVal, double maxVal)
{
    if (dx->m_bProbe || !dx->m_bSaveAndValidate) return;
    // Written as a negated test so that a NaN, for which both comparisons are false, is refused
    // too.
    if (!(value >= minVal && value <= maxVal))
        FailWith(dx, QString::fromUtf8("Введите число от %1 до %2.").arg(minVal).arg(maxVal));
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int count)
{
    if (dx->m_bProbe) return;
    if (!dx->m_bSaveAndValidate) {
        // Loading limits the edit itself, so a longer text cannot be typed.
        if (auto* e = qobject_cast<QLineEdit*>(FindControl(dx->m_pDlgWnd, dx->m_nLastId))) e->setMaxLength(count);
        return;
    }
    // Counts UTF-16 units and not bytes, in line with setMaxLength: six Cyrillic letters count as
    // 6, though they take 12 bytes in UTF-8.
    if (QString::fromUtf8(value.GetString()).size() > count)
        FailWith(dx, QString::fromUtf8("Не больше %1 знаков.").arg(count));
}

// ---------------------------------------------------------------- controls

void CEdit::SetSel(int start, int end)
{
    QWidget* c = W(m_hWnd);
    if (auto* p = qobject_cast<QPlainTextEdit*>(c)) {
        // A multi-line edit: its characters from start to end (all for -1).
        QTextCursor cursor = p->textCursor();
        // characterCount includes the closing paragraph mark: "abc" counts 4, so the last caret
        // position is 3. Positions beyond it are drawn back, and SetSel(2, 10) selects just the
        // "c".
        const int length = p->document()->characterCount() - 1;
        cursor.setPosition(std::clamp(start, 0, length));
        cursor.setPosition(end < 0 ? length : std::clamp(end, 0, length), QTextCursor::KeepAnchor);
        p->setTextCursor(cursor);
        return;
    }
    QLineEdit* e = qobject_cast<QLineEdit*>(c);
    // A spin box is edited through the line edit inside it, so the selection is made there.
    if (auto* s = qobject_cast<QSpinBox*>(c)) e = s->findChild<QLineEdit*>();
    if (!e) return;
    if (end < 0) e->selectAll();
    else e->setSelection(start, end - start);
}

namespace {

// Null for a multi-line edit, which tells the callers to try QPlainTextEdit next.
QLineEdit* LineEditOf(QWidget* c)
{
    if (auto* s = qobject_cast<QSpinBox*>(c)) return s->findChild<QLineEdit*>();
    return qobject_cast<QLineEdit*>(c);
}

}  // namespace

void CEdit::Cut()
{
    if (QLineEdit* e = LineEditOf(W(m_hWnd))) {
        // The test leaves a read-only edit and the clipboard untouched. Copy needs no such test,
        // as it changes no text.
        if (!e->isReadOnly()) e->cut();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(W(m_hWnd))) {
        if (!p->isReadOnly()) p->cut();
    }
}

void CEdit::Copy()
{
    if (QLineEdit* e = LineEditOf(W(m_hWnd))) e->copy();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(W(m_hWnd))) p->copy();
}

void CEdit::Paste()
{
    if (QLineEdit* e = LineEditOf(W(m_hWnd))) {
        if (!e->isReadOnly()) e->paste();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(W(m_hWnd))) {
        if (!p->isReadOnly()) p->paste();
    }
}

bool CEdit::HasSelection() const
{
    if (QLineEdit* e = LineEditOf(W(m_hWnd))) return e->hasSelectedText();
    if (auto* p = qobject_cast<QPlainTextEdit*>(W(m_hWnd))) return p->textCursor().hasSelection();
    return false;
}

bool CEdit::CanPaste() const
{
    bool writable = false;
    if (QLineEdit* e = LineEditOf(W(m_hWnd))) writable = !e->isReadOnly();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(W(m_hWnd))) writable = !p->isReadOnly();
    const QClipboard* clip = QGuiApplication::clipboard();
    // Only text counts: a clipboard holding just a picture gives false, as does a read-only edit.
    return writable && clip && !clip->text().isEmpty();
}

void CEdit::SetReadOnly(bool on)
{
    if (auto* e = qobject_cast<QLineEdit*>(W(m_hWnd))) e->setReadOnly(on);
    if (auto* s = qobject_cast<QSpinBox*>(W(m_hWnd))) s->setReadOnly(on);
}

void CEdit::ReplaceSel(const char* text)
{
    // insert() replaces the selected text, or adds the new text at the caret when nothing is
    // selected.
    if (auto* e = qobject_cast<QLineEdit*>(W(m_hWnd))) e->insert(Q(text));
}

int CButton::GetCheck() const
{
    auto* b = qobject_cast<QAbstractButton*>(W(m_hWnd));
    return b && b->isChecked() ? 1 : 0;
}

void CButton::SetCheck(int check)
{
    if (auto* b = qobject_cast<QAbstractButton*>(W(m_hWnd))) b->setChecked(check != 0);
}

// Null when the handle belongs to another kind of widget; the methods below then do nothing or
// return a neutral value such as -1, 0 or an empty string.
static QComboBox* Combo(HWND h) { return qobject_cast<QComboBox*>(W(h)); }
static QListWidget* List(HWND h) { return qobject_cast<QListWidget*>(W(h)); }

bool CComboBox::Create(CWnd* parent, UINT id, int width)
{
    QWidget* p = parent ? W(parent->m_hWnd) : nullptr;
    auto* b = new QComboBox(p);
    b->setMinimumWidth(width);
    b->setMaxVisibleItems(12);
    Attach(H(b), id, parent, true);
    // activated reports choices of the user only, so setting the index from code does not call the
    // handler. The handler is looked at when the signal comes and may be set after Create.
    QObject::connect(b, &QComboBox::activated, b, [this] {
        if (m_OnSelChange) m_OnSelChange();
    });
    return true;
}

int CComboBox::AddString(const char* text)
{
    QComboBox* b = Combo(m_hWnd);
    if (!b) return -1;
    // The first item added to an empty combo becomes the current one, which would call
    // OnControlChange while the list is still being filled.
    QSignalBlocker block(b);
    b->addItem(Q(text));
    return b->count() - 1;
}

void CComboBox::ResetContent()
{
    if (QComboBox* b = Combo(m_hWnd)) {
        QSignalBlocker block(b);
        b->clear();
    }
}

int CComboBox::GetCount() const { return Combo(m_hWnd) ? Combo(m_hWnd)->count() : 0; }
int CComboBox::GetCurSel() const { return Combo(m_hWnd) ? Combo(m_hWnd)->currentIndex() : -1; }

int CComboBox::SetCurSel(int index)
{
    QComboBox* b = Combo(m_hWnd);
    // An index past the end changes nothing and gives -1. A negative one passes through and clears
    // the selection.
    if (!b || index >= b->count()) return -1;
    QSignalBlocker block(b);
    b->setCurrentIndex(index);
    return index;
}

CString CComboBox::GetLBText(int index) const { return Combo(m_hWnd) ? C(Combo(m_hWnd)->itemText(index)) : CString(); }

void CComboBox::SetItemData(int index, DWORD_PTR data)
{
    if (QComboBox* b = Combo(m_hWnd)) b->setItemData(index, QVariant::fromValue<qulonglong>(data));
}

DWORD_PTR CComboBox::GetItemData(int index) const
{
    // An item for which no data was set gives 0, the same as an item with 0 stored.
    return Combo(m_hWnd) ? static_cast<DWORD_PTR>(Combo(m_hWnd)->itemData(index).toULongLong()) : 0;
}

int CComboBox::FindStringExact(const char* text) const
{
    // MatchFixedString compares the whole text but ignores case, so "abc" finds "ABC" but not
    // "abcd".
    return Combo(m_hWnd) ? Combo(m_hWnd)->findText(Q(text), Qt::MatchFixedString) : -1;
}

int CListBox::AddString(const char* text)
{
    QListWidget* l = List(m_hWnd);
    if (!l) return -1;
    l->addItem(Q(text));
    // The height that SetItemHeight left on the widget, so that items added later match the
    // earlier ones; without it the property reads as 0 and the row keeps its natural size.
    const int height = l->property("vexoItemHeight").toInt();
    if (height > 0) l->item(l->count() - 1)->setSizeHint(QSize(0, height));
    return l->count() - 1;
}

void CListBox::ResetContent()
{
    if (QListWidget* l = List(m_hWnd)) l->clear();
}

int CListBox::GetCount() const { return List(m_hWnd) ? List(m_hWnd)->count() : 0; }
int CListBox::GetCurSel() const { return List(m_hWnd) ? List(m_hWnd)->currentRow() : -1; }

int CListBox::SetCurSel(int index)
{
    QListWidget* l = List(m_hWnd);
    if (!l || index >= l->count()) return -1;
    // Signals are not blocked, unlike in CComboBox, so a handler of OnControlChange that calls
    // this can be entered again.
    l->setCurrentRow(index);
    return index;
}

CString CListBox::GetText(int index) const
{
    QListWidget* l = List(m_hWnd);
    return l && l->item(index) ? C(l->item(index)->text()) : CString();
}

void CListBox::SetItemData(int index, DWORD_PTR data)
{
    QListWidget* l = List(m_hWnd);
    if (l && l->item(index)) l->item(index)->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(data));
}

DWORD_PTR CListBox::GetItemData(int index) const
{
    QListWidget* l = List(m_hWnd);
    return l && l->item(index) ? static_cast<DWORD_PTR>(l->item(index)->data(Qt::UserRole).toULongLong()) : 0;
}

void CListBox::SetItemSwatch(int index, COLORREF colour)
{
    QListWidget* l = List(m_hWnd);
    if (!l || !l->item(index)) return;
    // The swatch follows the list's icon height, with 16 when none is set and 8 as the least.
    // After SetItemHeight(24) the icon height is 18, and the swatch is 36 by 18.
    const int side = std::max(8, l->iconSize().height() > 0 ? l->iconSize().height() : 16);
    QPixmap square(side * 2, side);
    square.fill(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    l->item(index)->setIcon(QIcon(square));
    // Kept under a role of its own, because Qt::UserRole holds the value of SetItemData and the
    // two must not overwrite each other.
    l->item(index)->setData(Qt::UserRole + 1, QVariant::fromValue<uint>(colour));
}

COLORREF CListBox::GetItemSwatch(int index) const
{
    QListWidget* l = List(m_hWnd);
    if (!l || !l->item(index)) return CLR_INVALID;
    const QVariant v = l->item(index)->data(Qt::UserRole + 1);
    // CLR_INVALID marks a row without a swatch; 0 would not do, as that is black.
    return v.isValid() ? static_cast<COLORREF>(v.toUInt()) : CLR_INVALID;
}

void CListBox::SetItemHeight(int pixels)
{
    QListWidget* l = List(m_hWnd);
    if (!l || pixels <= 0) return;
    // Leaves a little room around the icon inside the row: 24 pixels give an icon of 40 by 18.
    l->setIconSize(QSize(pixels * 2 - 8, pixels - 6));
    l->setUniformItemSizes(true);
    for (int i = 0; i < l->count(); ++i) l->item(i)->setSizeHint(QSize(0, pixels));
    l->setProperty("vexoItemHeight", pixels);
}

int CListBox::GetSelCount() const { return static_cast<int>(GetSelItems().size()); }

std::vector<int> CListBox::GetSelItems() const
{
    // The rows are gone through from the top, so the indices come out in ascending order.
    std::vector<int> out;
    if (QListWidget* l = List(m_hWnd))
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->isSelected()) out.push_back(i);
    return out;
}

void CListBox::SetSel(int index, bool select)
{
    QListWidget* l = List(m_hWnd);
    if (l && l->item(index)) l->item(index)->setSelected(select);
}

void CSliderCtrl::SetRange(int lower, int upper)
{
    if (auto* s = qobject_cast<QSlider*>(W(m_hWnd))) {
        // A narrower range can move the slider's value. Blocking keeps that from reaching
        // OnControlChange, and SetPos does the same for its own change.
        const QSignalBlocker quiet(s);
        s->setRange(lower, upper);
    }
}

void CSliderCtrl::SetPos(int pos)
{
    if (auto* s = qobject_cast<QSlider*>(W(m_hWnd))) {
        const QSignalBlocker quiet(s);
        s->setValue(pos);
    }
}

int CSliderCtrl::GetPos() const
{
    auto* s = qobject_cast<QSlider*>(W(m_hWnd));
    return s ? s->value() : 0;
}

int CSliderCtrl::GetRangeMax() const
{
    auto* s = qobject_cast<QSlider*>(W(m_hWnd));
    return s ? s->maximum() : 0;
}

void CColourPicker::SetColour(COLORREF colour)
{
    if (auto* b = qobject_cast<QPushButton*>(W(m_hWnd))) {
        b->setProperty("vexo_colour", static_cast<uint>(colour));
        // The swatch has to be redrawn along with the property, or the button would show another
        // colour than GetColour returns. OnControlChange is not called.
        SetPickerSwatch(b, colour);
    }
}

COLORREF CColourPicker::GetColour() const
{
    QWidget* b = W(m_hWnd);
    return b ? static_cast<COLORREF>(b->property("vexo_colour").toUInt()) : 0;
}

void CSpinButtonCtrl::SetRange(int lower, int upper)
{
    // Signals are not blocked, unlike for CSliderCtrl: if the new range moves the value of a
    // template's number box, OnControlChange runs. The same holds for SetPos.
    if (auto* s = qobject_cast<QSpinBox*>(W(m_hWnd))) s->setRange(lower, upper);
}

void CSpinButtonCtrl::SetPos(int pos)
{
    if (auto* s = qobject_cast<QSpinBox*>(W(m_hWnd))) s->setValue(pos);
}

int CSpinButtonCtrl::GetPos() const
{
    auto* s = qobject_cast<QSpinBox*>(W(m_hWnd));
    return s ? s->value() : 0;
}

void SetWindowToolTip(CWnd* wnd, const char* text)
{
    if (wnd && wnd->m_hWnd) W(wnd->m_hWnd)->setToolTip(Q(text));
}

CString GetWindowToolTip(const CWnd* wnd)
{
    return wnd && wnd->m_hWnd ? C(W(wnd->m_hWnd)->toolTip()) : CString();
}
