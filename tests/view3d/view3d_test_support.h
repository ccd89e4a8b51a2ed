// A 3D view core without a window: the scene is one world box, redraws are
// counted, and scripted messages stand in for the nested message loop.
#pragma once

#include "view3d/core/picker.h"

#include <algorithm>
#include <deque>

class TestView : public CView3dPicker {
public:
    CBoundBox scene;  // world box; empty means no scene
    int redraws = 0;
    int catchDist = 6;
    double alignment = 7.0;
    // Each entry is one message for TrackInput: true for the awaited kind;
    // before answering, the cursor moves to the entry's position.
    struct Msg {
        bool awaited;
        int x, y;
    };
    std::deque<Msg> messages;

    TestView(int w, int h)
    {
        SetClientSize(w, h);
        ResetView();
    }

    void SetWorldScene(const CPoint3d& lo, const CPoint3d& hi)
    {
        scene = CBoundBox();
        scene.AddPoint(lo);
        scene.AddPoint(hi);
        scene.UpdateCorners();
    }

    void Redraw() override { ++redraws; }
    int ReadCatchDistOption() override { return catchDist; }
    double ReadAngleAlignmentOption() override { return alignment; }
    bool GetSceneExtent(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box) override
    {
        if (scene.IsEmpty()) return false;
        box = CBoundBox();
        double m[16] = {X.x, X.y, X.z, 0, Y.x, Y.y, Y.z, 0, Z.x, Z.y, Z.z, 0, 0, 0, 0, 1};
        for (const CPoint3d& c : scene.Corners) {
            CPoint3d v = c;
            v.ToViewAxes(m);
            box.AddPoint(v);
        }
        return true;
    }
    bool GetSceneZRange(double& zmin, double& zmax) override
    {
        if (scene.IsEmpty()) return false;
        zmin = scene.ZMin;
        zmax = scene.ZMax;
        return true;
    }
    bool GetSceneCenter(CPoint3d& c) override
    {
        if (scene.IsEmpty()) return false;
        c = scene.Center;
        return true;
    }
    bool TrackInput(UINT, int& flags, int& x, int& y) override
    {
        if (messages.empty()) return true;
        Msg m = messages.front();
        messages.pop_front();
        m_DownPos[0] = x = m.x;
        m_DownPos[1] = y = m.y;
        flags = 0;
        return m.awaited;
    }
};
