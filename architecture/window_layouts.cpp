// The plastic-profile layouts (window types 1, 2, 4 and 5) and the opening
// casement they share. Every size a member needs is a parameter of the
// window's part, so that the member's own construction step follows it.
#include "architecture/window.h"

#include "architecture/opening_build.h"
#include "architecture/paramdata.h"
#include "curves/figures/contour.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <numbers>

namespace {

// Builds the layouts made from profile sketches: each frame member is a contour carried round a
// width and height, and the sketch getters' figures pass through AsContour to be used as contours.
// The layout methods place the outer frame, impost and fixed panes in the window's own
// coordinates, while BuildCasement works from its own origin and leaves the placing to its caller.
// Sizes go through AutoParam, which tells them apart by the order of the calls, so that order is
// part of each layout.
CContour* AsContour(CFigure* f) { return DynamicDowncast<CContour>(f); }

const CPoint3d kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1), kO(0, 0, 0);

// A solid of a layout, named or not, in the window's part and the group.
CSolid* MakeMember(CWindow1& w, CGroup* group, const char* name)
{
    auto* solid = new CSolid;
    if (name) solid->m_Name = name;
    if (AddFigureToOwnerPart(&w, solid) != 0) {
        delete solid;
        return nullptr;
    }
    if (group) group->AddFigure(solid);
    return solid;
}
// Gives MakeMember the two-argument form that BuildFixedPane takes as its function pointer.
CSolid* Unnamed(CWindow1& w, CGroup* g) { return MakeMember(w, g, nullptr); }

// The frame of a fixed pane (bead, seal, reinforcement) of the glass size,
// 48 in from the window's outer corner plus the extra shift along X.
bool BuildFixedPane(CWindow1& w, CSolid* (*make)(CWindow1&, CGroup*), CGroup* body, CParametr* glassW,
                    CParametr* glassH, double shiftX)
{
    // The getter is held as a member pointer, so a profile is looked up on the window just when
    // its solid is made.
    struct Member {
        CFigure* (CWindow1::*profile)();
        const CMaterial* preset;
    };
    const Member members[] = {{&CWindow1::GetFixedBeadProfile, CWindow1::WindowPreset()},
                              {&CWindow1::GetFixedRubberProfile, CWindow1::RubberPreset()},
                              {&CWindow1::GetFixedReinforcementProfile, CWindow1::SteelPreset()}};
    for (const Member& m : members) {
        CSolid* s = make(w, body);
        if (!s) return false;
        if (s->CreateFrame(AsContour((w.*m.profile)()), glassW, glassH, 0) != 0) return false;
        // shiftX is the whole move along X, while the 48 of the frame face is added here along Y
        // alone. A left pane therefore passes 48 itself.
        s->Move(kX, shiftX);
        s->Move(kY, CWindow1::kFrameFace);
        ApplyNamedMaterial(s, m.preset);
    }
    return true;
}

}  // namespace

namespace {
// A double pane: the glass solid made by the caller and a copy 20 behind it.
bool DoubleGlass(CWindow1& w, CSolid* glass, CGroup* group)
{
    // Dressed before it is cloned, as the copy gets no material call of its own.
    ApplyNamedMaterial(glass, CWindow1::GlassPreset());
    CFigure* copy = glass->Clone(FALSE);
    if (!copy) return false;
    // A pane at z -22.5 gets its partner at -42.5, and a casement's pane at -5 gets one at -25.
    copy->Move(kZ, -20.0);
    if (AddFigureToOwnerPart(&w, copy) != 0) {
        delete copy;
        return false;
    }
    group->AddFigure(copy);
    return true;
}
}  // namespace

// The frame and the upright impost standing at x, both dressed in the
// window's material (the impost's two parameters are made in this order,
// which the reuse of generated parameters relies on); the impost, or null
// when a step fails.
CSolid* CWindow1::BuildFrameAndImpost(CParametr* width, CParametr* height, double x, CGroup* body)
{
    CSolid* frame = MakeMember(*this, body, nullptr);
    if (!frame || frame->CreateFrame(AsContour(GetFrameProfile()), width, height, 1) != 0) return nullptr;
    ApplyNamedMaterial(frame, WindowPreset());

    // The impost fits between the top and bottom frame faces, 2 x 48 = 96 less than the height.
    // The height's expression is used instead of its value, so the length is still tied to the
    // height parameter.
    CParametr* p1 = AutoParam(FormatString("%s-%6.1f", height->GetExpression().GetString(), 96.0));
    CParametr* p0 = AutoParam("0");
    CSolid* impost = MakeMember(*this, body, nullptr);
    if (!impost || !p0 || !p1 || impost->ExtrudeContour(AsContour(GetImpostProfile()), 0, p0, p1, 0) != 0)
        return nullptr;
    impost->Rotate(kO, CPoint3d(100, 0, 0), std::numbers::pi / 2.0);
    impost->Move(kX, x);
    // The quarter turn about X lays the extrusion along -Y, from 0 down to minus its length, and
    // this move lifts it between the frame faces. With H 1400 the length is 1304, the lift 1352,
    // and the impost stands from y 48 to 1352.
    impost->Move(kY, p1->m_Value + kFrameFace);
    ApplyNamedMaterial(impost, WindowPreset());
    return impost;
}

bool CWindow1::BuildTwoPart(CParametr* width, CParametr* height, double c, CGroup* body)
{
    if (!width) return ErrorBox("Width==NULL"), false;
    if (!height) return ErrorBox("Height==NULL"), false;
    const double W = width->m_Value, H = height->m_Value;
    // When called for layout 5, width and height come in swapped, so there these limits apply to
    // the other side.
    if (W < 500.0) return ErrorBox("Width->value()< 500"), false;
    if (H < 300.0) return ErrorBox("Height->value()< 300"), false;
    // The fixed pane's width, from the frame face to the near side of the impost, whose middle is
    // at W * c. W 1400 and c 0.5 give 700 - 48 - 20.5 = 631.5.
    const double w2 = W * c - kFrameFace - kImpostHalf;
    // A narrow pane is only reported and the build goes on; BuildThreePart refuses its own limit
    // instead.
    if (w2 < 120.0) ErrorBox(" w2< 120\nProbably little coeff");

    if (!BuildFrameAndImpost(width, height, W * c, body)) return false;
    const CString hExpr = height->GetExpression();

    CParametr* p2 = AutoParam(FormatString("%s-96", hExpr.GetString()));
    // Written as a number, since the coefficient is no parameter; a changed width reaches it when
    // the next build writes the expression again.
    CParametr* p3 = AutoParam(FormatString("%6.1f", w2));
    if (!p2 || !p3 || !BuildFixedPane(*this, &Unnamed, body, p3, p2, kFrameFace)) return false;

    CSolid* glass = MakeMember(*this, body, "Glass");
    CParametr* gt = GlassThick(glass);
    CPoint3d corner(kFrameFace, kFrameFace, -22.5);
    if (!glass || !gt || glass->CreateBlock(&corner, p3, p2, gt, 1) != 0) return false;
    if (!DoubleGlass(*this, glass, body)) return false;

    // For W 1400 and c 0.5 the casement is 650 wide and, moved to x 700, ends at 1350, 50 short of
    // the right edge. Its height H - 80 with the move of 40 leaves 40 below and above.
    CParametr* p4 = AutoParam(FormatString("%6.1f-50", (1.0 - c) * W));
    CParametr* p5 = AutoParam(FormatString("%6.1f-80", H));
    // A null p4 or p5 needs no test here, because BuildCasement reports it and answers null.
    CGroup* casement = BuildCasement(p4, p5);
    if (!casement) return false;
    body->AddFigure(casement);
    casement->Move(kX, W * c);
    casement->Move(kY, 40.0);
    return true;
}

bool CWindow1::BuildThreePart(CParamDataWindow* data, CGroup* body)
{
    CParametr* width = WidthParam(data);
    CParametr* height = HeightParam(data);
    if (!width) return ErrorBox("Width==NULL"), false;
    if (!height) return ErrorBox("Height==NULL"), false;
    const double W = width->m_Value, H = height->m_Value;
    if (W < 500.0) return ErrorBox("Width->value()< 500"), false;
    if (H < 300.0) return ErrorBox("Height->value()< 300"), false;
    const double w2 = W * 0.333 - kFrameFace - kImpostHalf;
    // This is the limit that counts in practice: 300 + 48 + 20.5 over 0.333 asks for a width of
    // about 1107, well above the 500 tested before.
    if (w2 < 300.0) return ErrorBox(" w2< 300\nprobably little coeff"), false;

    CSolid* impost = BuildFrameAndImpost(width, height, W * 0.333, body);
    if (!impost) return false;
    const CString hExpr = height->GetExpression();
    // Cloning the finished impost saves turning a second one and uses up no derived parameters.
    // For W 2100 the first stands at 699.3 and the copy at 1398.6.
    CFigure* second = impost->Clone(FALSE);
    if (!second) return false;
    second->Move(kX, W * 0.333);
    if (AddFigureToOwnerPart(this, second) != 0) return delete second, false;
    body->AddFigure(second);

    CParametr* p2 = AutoParam(FormatString("%s-96", hExpr.GetString()));
    CParametr* p3 = AutoParam(FormatString("%6.1f", w2));
    if (!p2 || !p3 || !BuildFixedPane(*this, &Unnamed, body, p3, p2, kFrameFace)) return false;
    CSolid* glass = MakeMember(*this, body, "Glass");
    CParametr* gt = GlassThick(glass);
    CPoint3d corner(kFrameFace, kFrameFace, -22.5);
    if (!glass || !gt || glass->CreateBlock(&corner, p3, p2, gt, 1) != 0) return false;
    if (!DoubleGlass(*this, glass, body)) return false;

    // The casement takes the full middle third and starts at the first impost's middle, so it laps
    // over half of both imposts.
    CParametr* p4 = AutoParam(FormatString("%6.1f", W * 0.333));
    CParametr* p5 = AutoParam(FormatString("%6.1f-80", H));
    CGroup* casement = BuildCasement(p4, p5);
    if (!casement) return false;
    body->AddFigure(casement);
    casement->Move(kX, W * 0.333);
    casement->Move(kY, 40.0);

    // The right pane reuses the left one's sizes. For W 2100 it starts at 1420.7, and with its
    // width of 630.8 ends at 2051.5, just inside the right frame face at 2052.
    if (!BuildFixedPane(*this, &Unnamed, body, p3, p2, W * 0.667 + 20.0)) return false;
    // The panes' own moves put them 48 up; the right pane starts at x 20
    // past the second impost's two thirds.
    CSolid* glass2 = MakeMember(*this, body, "Glass2");
    CPoint3d corner2(20.0, kFrameFace, -22.5);
    if (!glass2 || glass2->CreateBlock(&corner2, p3, p2, gt, 0) != 0) return false;
    glass2->Move(kX, W * 0.667);
    return DoubleGlass(*this, glass2, body);
}

bool CWindow1::BuildSingleCasement(CParamDataWindow* data, CGroup* body)
{
    CParametr* width = WidthParam(data);
    CParametr* height = HeightParam(data);
    if (!width) return ErrorBox("Width==NULL"), false;
    if (!height) return ErrorBox("Height==NULL"), false;
    const double W = width->m_Value, H = height->m_Value;
    // 300 less the 80 taken off below leaves 220, which stays above the 200 that BuildCasement
    // asks for.
    if (W < 300.0) return ErrorBox("Width->value()< 300"), false;
    if (H < 300.0) return ErrorBox("Height->value()< 300"), false;
    CSolid* frame = MakeMember(*this, body, "Frame");
    if (!frame || frame->CreateFrame(AsContour(GetFrameProfile()), width, height, 1) != 0) return false;
    ApplyNamedMaterial(frame, WindowPreset());
    CGroup* casement =
        BuildCasement(AutoParam(FormatString("%6.1f-80", W)), AutoParam(FormatString("%6.1f-80", H)));
    if (!casement) return false;
    body->AddFigure(casement);
    // The 40 at the left and bottom matches the 80 taken off each size, so the casement is
    // centred: 900 x 1400 gives 820 x 1320.
    casement->MoveTo(kO, CPoint3d(40, 40, 0));
    return true;
}

bool CWindow1::BuildTwoPartTurned(CParamDataWindow* data, CGroup* body)
{
    if (!data) return ErrorBox("data==NULL"), false;
    CParametr* width = WidthParam(data);
    CParametr* height = HeightParam(data);
    if (!width) return ErrorBox("Width==NULL"), false;
    if (!height) return ErrorBox("Height==NULL"), false;
    // Layout 1 is built lying down, with the height as its width, so the coefficient here divides
    // the height.
    if (!BuildTwoPart(height, width, data->m_WinValues[kWinCoef], body)) return false;
    // The turn takes (x, y) to (y, -x), and the move up by the height makes that (y, H - x). The
    // fixed pane, built at small x, ends up on top and the casement below. The whole body is
    // turned, so its members keep their places to each other.
    body->Rotate(kO, CPoint3d(0, 0, 100), -std::numbers::pi / 2.0);
    body->Move(kY, height->m_Value);
    return true;
}

// The group comes back registered in the window's part but not yet in the body; the caller adds it
// there and moves it into place.
CGroup* CWindow1::BuildCasement(CParametr* width, CParametr* height)
{
    if (!width) return ErrorBox("Casement Width==NULL"), nullptr;
    if (!height) return ErrorBox("Casement Height==NULL"), nullptr;
    if (width->m_Value < 200.0) return ErrorBox("Casement Width->value()< 200"), nullptr;
    if (height->m_Value < 200.0) return ErrorBox("Casement Height->value()< 200"), nullptr;
    auto* group = new CGroup;
    group->m_Name = "Casement";
    if (AddFigureToOwnerPart(this, group) != 0) {
        delete group;
        return nullptr;
    }
    struct Member {
        const char* name;
        CFigure* (CWindow1::*profile)();
        int op;
        const CMaterial* preset;
    };
    const Member members[] = {
        {"Sash", &CWindow1::GetSashProfile, 1, WindowPreset()},
        {"Bead", &CWindow1::GetBeadProfile, 1, WindowPreset()},
        {nullptr, &CWindow1::GetReinforcementProfile, 1, SteelPreset()},
        {nullptr, &CWindow1::GetRubberProfile1, 0, RubberPreset()},
        {nullptr, &CWindow1::GetRubberProfile2, 0, RubberPreset()},
    };
    for (const Member& m : members) {
        CSolid* s = MakeMember(*this, group, m.name);
        // The five frames share the casement's full width and height, so what sets them apart lies
        // in their profiles.
        if (!s || s->CreateFrame(AsContour((this->*m.profile)()), width, height, m.op) != 0) return nullptr;
        ApplyNamedMaterial(s, m.preset);
    }
    CSolid* glass = MakeMember(*this, group, "Glass");
    CParametr* gt = GlassThick(glass);
    // 130 is twice the 65 of the corner below, which centres the pane: a casement 650 wide gets
    // glass 520 wide. At the least allowed size of 200, 70 is left.
    CParametr* gw = AutoParam(FormatString("%6.1f-130", width->m_Value));
    CParametr* gh = AutoParam(FormatString("%6.1f-130", height->m_Value));
    CPoint3d corner(65, 65, -5);
    if (!glass || !gt || !gw || !gh || glass->CreateBlock(&corner, gw, gh, gt, 1) != 0) return nullptr;
    if (!DoubleGlass(*this, glass, group)) return nullptr;
    return group;
}
