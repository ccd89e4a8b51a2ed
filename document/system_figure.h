// The document's coordinate-system figures as the document sees them.
//
// The figure class (CSystemCoordF) is a curve and lives with the curve
// figures, above the document. What the document needs of it is its system
// and its axis lengths (CAxesSystem, a base of that class) and the figure
// interface (drawing, picking, storing). CSystemFigureSlot owns one such
// figure, made by class name through the class registry as a file load
// would make it, and hands out both views of it.
#pragma once

#include "geometry/systemcoord.h"

class CFigure;

class CAxesSystem : public CSystemCoord {
public:
    CAxesSystem() = default;
    // Copies the origin and the axes; the lengths too when cs is a
    // CAxesSystem.
    void SetSystem(const CSystemCoord& cs);
    void SetAxisLength(double length) { m_LengthX = m_LengthY = m_LengthZ = length; }

    // Drawn and picked lengths of the three axes.
    double m_LengthX = 100.0;
    double m_LengthY = 100.0;
    double m_LengthZ = 100.0;
};

class CSystemFigureSlot {
public:
    // The figure with the identity system and all three axes of the length.
    explicit CSystemFigureSlot(double axisLength);
    ~CSystemFigureSlot();
    CSystemFigureSlot(const CSystemFigureSlot&) = delete;
    CSystemFigureSlot& operator=(const CSystemFigureSlot&) = delete;

    CFigure* Figure() const { return m_Figure; }
    CFigure* operator->() const { return m_Figure; }
    CAxesSystem& Axes() const { return *m_Axes; }

private:
    CFigure* m_Figure = nullptr;
    CAxesSystem* m_Axes = nullptr;
    // Only when the figure class is missing from the program (never in a
    // complete build): a bare figure and a system of the slot's own.
    CAxesSystem m_Fallback;
};
