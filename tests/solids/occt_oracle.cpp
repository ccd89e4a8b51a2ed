// The reference modeller's side of the Boolean tests. Blocks are six planar
// faces sewn into a shell and closed into a solid; cylinders are a ruled
// loft between the two end circles, closed by their discs. Booleans go
// through the general fuse and cut operations, volumes through the
// modeller's own integration of the exact surfaces (no mesh).
#include "occt_oracle.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include <array>
#include <cmath>

namespace {

// Takes (x, y, z) as one corner and adds dx, dy, dz for the opposite one. `out` is assigned only
// at the end, so every early `false` leaves the caller's shape as it was.
bool MakeBlock(const OracleShape& s, TopoDS_Shape& out)
{
    const double x0 = s.x, y0 = s.y, z0 = s.z, x1 = s.x + s.dx, y1 = s.y + s.dy, z1 = s.z + s.dz;
    const gp_Pnt p[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                         {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    // Corners 0 to 3 run round the z0 face and 4 to 7 lie above them in the same order. With
    // positive sizes each quad is listed so that its right-hand normal points out: 0, 3, 2, 1 goes
    // along +y, then +x, which gives -z for the bottom.
    const std::array<std::array<int, 4>, 6> quads = {
        {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}};
    // Each face is built with edges of its own; sewing merges the edges that coincide within 1e-6,
    // so that neighbouring faces share them.
    BRepBuilderAPI_Sewing sewing(1e-6);
    for (const auto& q : quads) {
        BRepBuilderAPI_MakePolygon polygon(p[q[0]], p[q[1]], p[q[2]], p[q[3]], Standard_True);
        if (!polygon.IsDone()) return false;
        BRepBuilderAPI_MakeFace face(polygon.Wire(), Standard_True);
        if (!face.IsDone()) return false;
        sewing.Add(face.Face());
    }
    sewing.Perform();
    const TopoDS_Shape sewn = sewing.SewedShape();
    // Faces that do not join into one piece can come back as another shape type, and the cast to a
    // shell below needs a real shell.
    if (sewn.IsNull() || sewn.ShapeType() != TopAbs_SHELL) return false;
    BRepBuilderAPI_MakeSolid solid(TopoDS::Shell(sewn));
    if (!solid.IsDone()) return false;
    TopoDS_Solid result = solid.Solid();
    // The shell's orientation follows the first face sewn; turn it so that
    // the solid encloses a positive volume.
    BRepLib::OrientClosedSolid(result);
    out = result;
    return true;
}

// (x, y, z) is the centre of the first end circle, d the diameter and h the length along the axis.
// Axis 0 is x, 1 is y, and any other value gives z.
bool MakeCylinder(const OracleShape& s, TopoDS_Shape& out)
{
    gp_Dir axis(0, 0, 1);
    if (s.axis == 0) axis = gp_Dir(1, 0, 0);
    else if (s.axis == 1) axis = gp_Dir(0, 1, 0);
    const gp_Pnt base(s.x, s.y, s.z);
    const gp_Pnt top = base.Translated(gp_Vec(axis) * s.h);
    // The first flag asks for a closed solid instead of an open shell, the second for straight
    // rulings between the two circles.
    BRepOffsetAPI_ThruSections loft(Standard_True, Standard_True);
    for (const gp_Pnt& c : {base, top}) {
        const gp_Circ circle(gp_Ax2(c, axis), s.d / 2.0);
        BRepBuilderAPI_MakeEdge edge(circle);
        if (!edge.IsDone()) return false;
        BRepBuilderAPI_MakeWire wire(edge.Edge());
        if (!wire.IsDone()) return false;
        loft.AddWire(wire.Wire());
    }
    loft.Build();
    if (!loft.IsDone()) return false;
    out = loft.Shape();
    return true;
}

bool MakeShape(const OracleShape& s, TopoDS_Shape& out)
{
    return s.kind == OracleShape::kBlock ? MakeBlock(s, out) : MakeCylinder(s, out);
}

double Volume(const TopoDS_Shape& shape)
{
    // The properties assume unit density, so the mass is the volume. Its sign follows the
    // orientation of the faces, which is why MakeBlock orients its solid.
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

double Area(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    return props.Mass();
}

}  // namespace

OracleResult OracleVolume(const OracleShape& shape)
{
    OracleResult r;
    // The modeller reports many failures by throwing; they become an error text here, and `ok` is
    // set only once both measures are taken.
    try {
        TopoDS_Shape s;
        if (!MakeShape(shape, s)) {
            r.error = "shape not built";
            return r;
        }
        r.volume = Volume(s);
        r.area = Area(s);
        r.ok = true;
    } catch (const Standard_Failure& e) {
        r.error = e.GetMessageString() ? e.GetMessageString() : "exception";
    }
    return r;
}

OracleResult OracleBooleanChain(const std::vector<OracleShape>& shapes, const std::vector<bool>& subtract)
{
    // One default turn per shape satisfies the size check in the turned version, which also
    // rejects an empty list.
    return OracleBooleanChainTurned(shapes, std::vector<OracleTurn>(shapes.size()), subtract);
}

namespace {

bool MakeTurnedShape(const OracleShape& s, const OracleTurn& turn, TopoDS_Shape& out)
{
    if (!MakeShape(s, out)) return false;
    // Leaving here at zero angle also means that the axis is not read: gp_Dir throws on a
    // zero-length vector.
    if (turn.angle == 0.0) return true;
    gp_Trsf rotation;
    rotation.SetRotation(gp_Ax1(gp_Pnt(turn.pivot[0], turn.pivot[1], turn.pivot[2]),
                                gp_Dir(turn.axis[0], turn.axis[1], turn.axis[2])),
                         turn.angle);
    // The last flag copies the geometry instead of only attaching a new location to the shape. The
    // angle above is in radians.
    BRepBuilderAPI_Transform turned(out, rotation, Standard_True);
    if (!turned.IsDone()) return false;
    out = turned.Shape();
    return true;
}

}  // namespace

OracleResult OracleBooleanChainTurned(const std::vector<OracleShape>& shapes, const std::vector<OracleTurn>& turns,
                                      const std::vector<bool>& subtract)
{
    OracleResult r;
    // Three shapes need two flags and three turns; the loop below indexes all the lists without
    // further checks.
    if (shapes.empty() || subtract.size() + 1 != shapes.size() || turns.size() != shapes.size()) {
        r.error = "one operation per shape after the first, one turn per shape";
        return r;
    }
    try {
        TopoDS_Shape result;
        if (!MakeTurnedShape(shapes[0], turns[0], result)) {
            r.error = "shape 0 not built";
            return r;
        }
        // The chain runs from left to right: shapes A, B, C with flags true, false give (A - B) +
        // C. Flag i - 1 belongs to shape i.
        for (size_t i = 1; i < shapes.size(); ++i) {
            TopoDS_Shape tool;
            if (!MakeTurnedShape(shapes[i], turns[i], tool)) {
                r.error = "shape " + std::to_string(i) + " not built";
                return r;
            }
            TopoDS_Shape next;
            bool failed = false;
            if (subtract[i - 1]) {
                BRepAlgoAPI_Cut cut(result, tool);
                // An operation can finish and still have recorded errors, so both are asked before
                // its shape is taken.
                failed = !cut.IsDone() || cut.HasErrors();
                if (!failed) next = cut.Shape();
            } else {
                BRepAlgoAPI_Fuse fuse(result, tool);
                failed = !fuse.IsDone() || fuse.HasErrors();
                if (!failed) next = fuse.Shape();
            }
            if (failed) {
                r.error = "operation " + std::to_string(i) + " failed";
                return r;
            }
            result = next;
        }
        // A null result counts as an empty body with zero volume and area, not as a failure.
        r.volume = result.IsNull() ? 0.0 : Volume(result);
        r.area = result.IsNull() ? 0.0 : Area(result);
        r.ok = true;
    } catch (const Standard_Failure& e) {
        // The message pointer may be null, which a string cannot be assigned from.
        r.error = e.GetMessageString() ? e.GetMessageString() : "exception";
    }
    return r;
}
