// The kitchen cabinet generator: a board carcass with doors, handles,
// shelves and legs, standing or wall-hung, or one of the special cabinets
// (a drawer, a curved carcass, a corner cabinet). Every size is a named
// document parameter, so the boards follow later edits of the sizes.
//
// Coordinates: X along the width, Y along the depth with the front at
// y = 0, Z upwards; the cabinet's left, front, lower corner is the origin
// until the final lift.
#pragma once

#include "furniture/fabric.h"
#include "geometry/selectprim.h"
#include "platform/cstring.h"

class CAssembled;
class CFacadeFurniture;
class CFigure;
class CParametr;
class CVexoDoc;

class CKitchen : public CFurnitureFabric {
public:
    // The product types, in the order of their names.
    static constexpr int kTypeCount = 8;
    static const char* const kTypeNames[kTypeCount];
    static const char* const kHandleNames[3];
    static const char* const kMaterialNames[5];

    // The parameter names offered next: "p" and the number the document's
    // table would give the depth, height and width.
    void RenewNames(CVexoDoc* doc);
    // Builds the cabinet in the document (one undo step is the caller's).
    // The outer group made (the assembly, the door group of "Только фасад",
    // the drawer), or null when nothing could be made.
    CFigure* Generate(CVexoDoc* doc);

    // Building steps; null without a document or at a refusal.
    CFacadeFurniture* CreateDoorFacade(CVexoDoc* doc, CParametr* width);
    CFigure* PlaceHandle(CVexoDoc* doc);
    CFigure* CreateDoors(CVexoDoc* doc);
    CAssembled* CreateCornerCabinet(CVexoDoc* doc);
    // The carcass with its front left corner rounded by a conic: the outer
    // assembly, or null when the first board was refused.
    CAssembled* CreateRadiusCarcass(CVexoDoc* doc);
    // The same carcass with a curved front: a 10-thick panel, for every
    // facade kind but the plain one inside a frame of the "Milano" profile
    // (two rails swept along the curve, two straight stiles, mitred).
    CAssembled* CreateRadiusCabinet(CVexoDoc* doc);
    // The frame of the curved front, built downwards from z = 0 into the
    // front group (P is the profile's width); null when a member failed.
    CAssembled* CreateRadiusFrame(CVexoDoc* doc, CAssembled* front, double P);

    CString m_DepthValue = "500";
    CString m_DepthName = "Depth";
    CString m_HeightValue = "800";
    CString m_HeightName = "Height";
    CString m_WidthValue = "600";
    CString m_WidthName = "Width";
    int m_Material = 0;  // shown and remembered; no step reads it
    int m_Type = 1;
    int m_FacadeKind = 1;
    int m_Hanging = 0;
    CString m_HangZ = "1300";
    int m_Glass = 0;
    int m_HandleVertical = 0;
    int m_BoardOutlines = 0;
    int m_HandleKind = 0;
    int m_Lattice = 0;
    int m_Shelves = 2;  // 0 to 9

    CParametr* m_ParamWidth = nullptr;
    CParametr* m_ParamHeight = nullptr;
    CParametr* m_ParamDepth = nullptr;
    CParametr* m_ParamThick = nullptr;
    double m_DoorGap = 1.0;  // half the gap between two doors
    CSelectPrim m_HingeA;
    CSelectPrim m_HingeB;
    double m_HandleDepth = 25.0;
    double m_HandleLift = 25.0;

    // The curved carcass's profile reach P (the "Milano" profile's width)
    // and the conic's shape factor.
    static constexpr double kRadiusShape = 0.4142;
};

// The number in a text ("1300"); 0 for a text that is no number.
double KitchenNumber(const CString& text);
