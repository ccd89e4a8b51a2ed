#!/usr/bin/env python3
"""Reads the DXF file our writer makes back with an independent reader.

Usage: dxf_check.py <writer program>

The writer program is run with a scratch file name; the file must open, pass
the reader's audit without errors, and hold the entities we wrote: two
three-vertex polylines and two lines (the sample surface's edges on layer 2)
and one four-vertex polyline (the sample trim line on layer 5).
"""
import os
import subprocess
import sys
import tempfile

try:
    import ezdxf
except ImportError:
    sys.exit("python3-ezdxf is missing: run scripts/install-deps")

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def close(a, b):
    return all(abs(x - y) < 1e-9 for x, y in zip(a, b))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory(prefix="vexo_dxf_") as folder:
        path = os.path.join(folder, "sample.dxf")
        subprocess.run([sys.argv[1], path], check=True)
        doc = ezdxf.readfile(path)

        msp = doc.modelspace()
        polylines = list(msp.query("POLYLINE"))
        lines = list(msp.query("LINE"))
        check(len(msp) == 5, "entities: %d, expected 5" % len(msp))
        check(len(polylines) == 3, "polylines: %d, expected 3" % len(polylines))
        check(len(lines) == 2, "lines: %d, expected 2" % len(lines))

        expected = [
            ("2", [(0, 0, 0), (10, 0, 0.1), (20, 0, 0)]),
            ("2", [(0, 10, 0), (10, 10, 0.1), (20, 10, 0)]),
            ("5", [(0, 0, 0), (10, 0, 0), (10, 5, 2.5), (0, 5, 0)]),
        ]
        for k, (poly, (layer, points)) in enumerate(zip(polylines, expected)):
            got = [tuple(v.dxf.location) for v in poly.vertices]
            check(poly.dxf.layer == layer, "polyline %d layer %r" % (k, poly.dxf.layer))
            check(len(got) == len(points) and all(close(a, b) for a, b in zip(got, points)),
                  "polyline %d vertices %r" % (k, got))
        check(polylines[2].dxf.linetype.upper() == "DASHED" if len(polylines) == 3 else True,
              "trim line's line type lost")
        check(polylines[2].dxf.get("default_start_width") == 1.5 if len(polylines) == 3 else True,
              "trim line's width lost")
        for k, (line, ends) in enumerate(zip(lines, [((0, 0, 0), (0, 10, 0)), ((20, 0, 0), (20, 10, 0))])):
            check(line.dxf.layer == "2", "line %d layer %r" % (k, line.dxf.layer))
            check(close(line.dxf.start, ends[0]) and close(line.dxf.end, ends[1]),
                  "line %d from %r to %r" % (k, tuple(line.dxf.start), tuple(line.dxf.end)))

        auditor = doc.audit()
        for error in auditor.errors:
            failures.append("audit error: %s" % (error.message,))
        for fix in auditor.fixes:
            print("audit fix (not an error): %s" % (fix.message,))

    if failures:
        print("\n".join(failures))
        return 1
    print("DXF file read back: 5 entities, audit clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
