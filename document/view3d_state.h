// The camera and display state of a 3D view that a document file keeps.
//
// The OpenGL view embeds one of these; a document with no 3D view open
// stores and loads its state through a bare one, which the first real view
// then copies. Nothing here needs a window or a GL context.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

class CArchive;

struct CView3dState {
    CView3dState() { ResetView(); }

    // Background red, green, blue (0-255) and alpha.
    short m_Background[4] = {0, 0, 0, 0};
    // Model-view matrix in OpenGL's column-major order; the camera commands
    // set elements 0-2, 4-6 and 8-10 (the view's X, Y and Z axes).
    double m_ViewMatrix[16] = {};
    // xmin, xmax, ymin, ymax of the visible rectangle in view coordinates.
    double m_ViewBox[4] = {};
    // 0 wire, 1 shaded, 3 coloured by normals, 5 textured, 10 hidden lines
    // removed, 11 hidden lines dashed.
    short m_RenderMode = 0;
    // Perspective camera.
    short m_Perspective = 0;
    CPoint3d m_Eye{-10000, -34000, 5000};
    CPoint3d m_Target{13000, 15000, 4000};
    CPoint3d m_Up{0, 0, 1};
    int m_CameraAngle = 50;  // vertical field of view, degrees
    int m_CameraPlaced = 0;  // eye and target were placed from the scene

    // The part of the view's reset that the stored state covers: black
    // background, identity matrix, rectangle -6000..6000, render mode 0.
    // The camera is left as it is.
    void ResetView();

    // Stores the record; loading resets the view first and reads the same
    // fields. A stored version of 0 or less ends after the render mode.
    //   4 x WORD background, 16 x double matrix, 4 x double rectangle,
    //   short version (1), short render mode, short perspective,
    //   3 x double eye, 3 x double target, DWORD angle, DWORD placed.
    void Serialize(CArchive& ar);

    static constexpr int kRecordSize = 230;
};
