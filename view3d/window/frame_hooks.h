// What a 3D view asks of the move-and-rotate frame, which the document's
// commands own: the view never includes them. The shell installs the three
// at start-up; until then there is no frame.
#pragma once

class CVexoDoc;
class CView3d;

struct CMoveFrameHooks {
    // The document ended its command: the frame hides.
    void (*afterEndScan)(CVexoDoc* doc) = nullptr;
    // The button went up after a drag: true when the frame was dragging and
    // takes the release (its command goes on).
    bool (*takesRelease)(CVexoDoc* doc) = nullptr;
    // Drawn over the document once it is drawn.
    void (*draw)(CVexoDoc* doc, CView3d* view) = nullptr;
};

void SetMoveFrameHooks(const CMoveFrameHooks& hooks);
const CMoveFrameHooks& GetMoveFrameHooks();
