// The regular polygon box CManyCornerBox (dialog 267): the number of sides
// and a length, read as the edge length or as the circumradius, and
// whether to add the axes from the centre to every vertex.
#pragma once

#include "geometry/point3d.h"
#include "platform/dialog.h"

#include <vector>

class CLineFig;

class CManyCornerBox : public CDialog {
public:
    static constexpr UINT IDD = 267;
    static constexpr UINT IDC_AXES = 1175;
    static constexpr UINT IDC_LENGTH = 1199;
    static constexpr UINT IDC_SIDES = 1200;
    static constexpr UINT IDC_EDGE = 1197;   // first radio of the length mode
    static constexpr UINT IDC_RADIUS = 1169;
    static constexpr int kMaxText = 60;
    enum { LENGTH_EDGE = 0, LENGTH_RADIUS = 1 };

    explicit CManyCornerBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    // Refuses fewer than three sides and stays open.
    void OnOK() override;

    // The polygon about `centre` in its plane z: the closed outline first
    // (n sides, n + 1 vertices, the first below the centre: with an edge
    // length one side lies parallel to X), then with the axes flag one
    // centre line per vertex. The caller owns and adds them. False (and
    // "Number<3") for fewer than three sides.
    bool BuildPolygon(const CPoint3d& centre, std::vector<CLineFig*>& out) const;

    BOOL m_Axes = 0;
    CString m_Length = "30";
    CString m_Sides = "5";
    int m_Mode = LENGTH_EDGE;
};
