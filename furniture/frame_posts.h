// The frame with posts: a welded frame of rectangular tubes, two rails
// joined by two end members and by posts at an even pitch, the members
// mated in one assembly group. The deeper types raise a copy of the frame
// on vertical connectors; the banner frame braces the front connectors.
#pragma once

#include "furniture/fabric.h"
#include "platform/cstring.h"

#include <vector>

class CAssembled;
class CGroup;
class CVexoDoc;

// The posts along a rail of length Lv at the wanted pitch s: n = whole
// part of (whole part of Lv) / s, and unless the pitch is kept the pitch
// becomes Lv / n so the posts divide the rail evenly; n - 1 posts, the
// first at x0 = (Lv - (n - 2) s) / 2 - B2 / 2 (B2 the post's width along
// the rail), the rest every s. A rail shorter than the pitch has none; a
// pitch of 0 or less is refused (false).
bool PostOffsets(double Lv, double s, bool keepStep, double B2, std::vector<double>& offsets);

class CFramePosts : public CFurnitureFabric {
public:
    enum Type { kFlat = 0, kDeep = 1, kBanner = 2 };

    // Builds the frame in the document. The flat frame's assembly group, or
    // for the deeper types the group that holds it, its raised copy and the
    // connectors; null when nothing could be made. A failed profile or a
    // refused mating ends the build (what was made stays); so does a
    // pitch of 0 or less, after the rails and end members.
    CGroup* Generate(CVexoDoc* doc);

    CString m_Length = "3000";
    CString m_Width = "500";
    CString m_FrameA = "20";
    CString m_PostA = "20";
    CString m_FrameB = "40";
    CString m_PostB = "20";
    CString m_PostStep = "800";
    int m_ConstantStep = 0;
    CString m_Depth = "200";
    int m_Type = kFlat;

    // The post offsets of the last build.
    std::vector<double> m_Offsets;
};
