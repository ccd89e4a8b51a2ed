// Rooms: the room figure CRoom that documents may hold, and the room
// builder that puts four walls of a rectangular room on the first storey.
//
// CRoom is a plain figure with two references and a list; nothing in the
// program makes one, but a document that holds one loads it and saves it
// again. Its record: the figure part, a DWORD written as 0 (read and
// ignored), then the reference B and the reference A.
//
// A built room leaves no room object behind: it is four ordinary walls of
// the storey (300 thick, their axes on the rectangle's edges) with the
// storey's slabs and ceiling made again from them.
#pragma once

#include "document/figure.h"
#include "geometry/selectprim.h"

#include <vector>

class CSmartWall;
class CVexoDoc;

class CRoom : public CFigure {
    DECLARE_SERIAL(CRoom)
public:
    CRoom();
    void Serialize(CArchive& ar) override;

    BYTE m_RoomFlag = 0;
    std::vector<CSelectPrim> m_Walls;  // not stored
    CSelectPrim m_RefA;                // stored second
    CSelectPrim m_RefB;                // stored first
};

// The walls the room builder made, in the order it made them: along the
// Y axis from the origin, along the far side, back down, and along the X
// axis from (length, 0) to the origin.
struct RoomWalls {
    CSmartWall* walls[4] = {nullptr, nullptr, nullptr, nullptr};
};

// Four walls of a room length x width, height high, on the first storey of
// the document, joined at the corners; the storey's walls regenerate, its
// slabs and ceiling follow and the storey is shown. The whole room is one
// undo step. Without a storey: "No Active floor!" and 1. 0 when built.
int BuildRoom(CVexoDoc* doc, double length, double width, double height, RoomWalls* made = nullptr);
