// Every hook the document and its command road call is answered by the
// running program: a hook left at its do-nothing default is a feature that
// silently does nothing. The few that wait for a subsystem still to be built
// are listed with what they wait for; once one is installed the list must
// lose it, so the list never goes stale.
#include "app_view_fixture.h"

#include "curves/figures/contour.h"
#include "curves/segments/linkline_surface.h"
#include "document/command_protocol.h"
#include "document/open_boxes.h"
#include "document/vexodoc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The function a virtual call through this object reaches. With the
// Itanium C++ ABI a pointer to a virtual member holds one more than the
// function's offset in the vtable, and the object's first word points at
// its vtable: the slot there is the final overrider, and comparing it with
// the base object's shows an override.
template <class H, class R, class... A>
const void* Target(H& object, R (H::*method)(A...))
{
    struct Representation {
        std::uintptr_t function;
        std::ptrdiff_t adjust;
    };
    static_assert(sizeof(method) == sizeof(Representation));
    Representation rep;
    std::memcpy(&rep, &method, sizeof rep);
    if ((rep.function & 1) == 0) return reinterpret_cast<const void*>(rep.function);  // not virtual
    const char* self = reinterpret_cast<const char*>(&object) + rep.adjust;
    const void* const* vtable;
    std::memcpy(&vtable, self, sizeof vtable);
    return vtable[(rep.function - 1) / sizeof(void*)];
}

struct HookState {
    std::string name;
    bool installed = false;
};

#define VEXO_HOOK(Class, installed, base, name) \
    HookState { #name, Target(installed, &Class::name) != Target(base, &Class::name) }

std::vector<HookState> DocumentHooks()
{
    CDocumentHooks& h = GetDocumentHooks();
    CDocumentHooks b;
    return {VEXO_HOOK(CDocumentHooks, h, b, HasMainWindow),   VEXO_HOOK(CDocumentHooks, h, b, UpdateLayerCombo),
            VEXO_HOOK(CDocumentHooks, h, b, ResetActiveView), VEXO_HOOK(CDocumentHooks, h, b, RefillProjectTree),
            VEXO_HOOK(CDocumentHooks, h, b, RedrawActiveView), VEXO_HOOK(CDocumentHooks, h, b, AfterLoad),
            VEXO_HOOK(CDocumentHooks, h, b, GetView3dState),  VEXO_HOOK(CDocumentHooks, h, b, GetView2dState),
            VEXO_HOOK(CDocumentHooks, h, b, MakeThumbnail),   VEXO_HOOK(CDocumentHooks, h, b, ShowLoadLog),
            VEXO_HOOK(CDocumentHooks, h, b, AskPassword),     VEXO_HOOK(CDocumentHooks, h, b, AskMergeOptions)};
}

std::vector<HookState> InteractionHooks()
{
    CInteractionHooks& h = GetInteractionHooks();
    CInteractionHooks b;
    return {VEXO_HOOK(CInteractionHooks, h, b, GetPicker),          VEXO_HOOK(CInteractionHooks, h, b, GetView3d),
            VEXO_HOOK(CInteractionHooks, h, b, GetViews3d),         VEXO_HOOK(CInteractionHooks, h, b, EndViewCommands2d),
            VEXO_HOOK(CInteractionHooks, h, b, GetCursorModelPoint2d), VEXO_HOOK(CInteractionHooks, h, b, Redraw2d),
            VEXO_HOOK(CInteractionHooks, h, b, SetCrossCursor),     VEXO_HOOK(CInteractionHooks, h, b, FocusMainWindow),
            VEXO_HOOK(CInteractionHooks, h, b, FlashPoint),         VEXO_HOOK(CInteractionHooks, h, b, FlashCircle),
            VEXO_HOOK(CInteractionHooks, h, b, AddTempSegment),     VEXO_HOOK(CInteractionHooks, h, b, RecentreView),
            VEXO_HOOK(CInteractionHooks, h, b, ClearStop),
            VEXO_HOOK(CInteractionHooks, h, b, RunCommandLast),     VEXO_HOOK(CInteractionHooks, h, b, CloseModelessBoxes),
            VEXO_HOOK(CInteractionHooks, h, b, AfterEndScan),       VEXO_HOOK(CInteractionHooks, h, b, UpdateGrips),
            VEXO_HOOK(CInteractionHooks, h, b, FrameTakesRelease)};
}

// Hooks the program does not install yet, with what each waits for.
const std::map<std::string, std::string> kWaiting = {
    {"UpdateGrips", "figures with grips"},
};

void Check(const std::vector<HookState>& hooks)
{
    for (const HookState& h : hooks) {
        auto waiting = kWaiting.find(h.name);
        if (waiting == kWaiting.end())
            EXPECT_TRUE(h.installed) << h.name << " is left at its do-nothing default in the running program";
        else
            EXPECT_FALSE(h.installed) << h.name << " is installed now: take it off the list of hooks waiting for "
                                      << waiting->second;
    }
}

using StartUpHooks = AppViewTest;

TEST_F(StartUpHooks, TheProgramAnswersEveryHookButThoseWaitingForTheirSubsystem)
{
    Check(DocumentHooks());
    Check(InteractionHooks());
    // The floor panel hears of every command's end (it finishes a wall
    // chain and clears its walls' grips).
    EXPECT_TRUE(HasOpenBoxCommandEnd());
}

// Curves projected onto a surface become trim lines only through this hook;
// with it missing, every such projection silently gives nothing.
TEST_F(StartUpHooks, CurvesReachTheSurfacesForTrimLines)
{
    const CurveConversionHooks& hooks = GetCurveConversionHooks();
    EXPECT_TRUE(hooks.trimLineOnSurface);
    EXPECT_TRUE(hooks.splineThrough);
    EXPECT_TRUE(hooks.cubSplineFromSpline);
    EXPECT_TRUE(GetSegmentTrimLineHook());
}

}  // namespace
