#!/usr/bin/env python3
"""Makes assets/fonts/OrvaloDisplay-Regular.ttf, the app's display face, from
assets/fonts/Marcellus-Regular.ttf (SIL Open Font License 1.1).

Marcellus has titling figures only: its zero is its capital O and its one a
capital I with a hint of a flag, so "10h" reads "IOh" and "04:52" reads "O4:52".
This Modified Version narrows the zero, as lining figures are, and gives the one
a full flag; every other glyph is Marcellus's own. The license reserves the name
"Marcellus" for the original, so this one is called "Orvalo Display".

Run it again (with Debian's python3-fonttools) only when the source changes;
the result is committed.
"""
import os
import sys

from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "assets", "fonts", "Marcellus-Regular.ttf")
TARGET = os.path.join(HERE, "..", "assets", "fonts", "OrvaloDisplay-Regular.ttf")

ZERO_WIDTH = 0.74      # of the capital O's width
FLAG_SHIFT = 170       # units the one moves right to make room for its flag
STEM_LEFT = 215        # the one's stem, left edge, in the source's units
TOP = 1434             # the one's top


def replace(font, name, draw, advance):
    glyphs = font.getGlyphSet()
    pen = TTGlyphPen(glyphs)
    draw(glyphs, pen)
    glyph = pen.glyph()
    glyph.recalcBounds(font["glyf"])
    font["glyf"][name] = glyph
    font["hmtx"][name] = (advance, glyph.xMin)


def zero(glyphs, pen):
    recording = RecordingPen()
    glyphs["zero"].draw(recording)
    recording.replay(TransformPen(pen, (ZERO_WIDTH, 0, 0, 1, 0, 0)))


def one(glyphs, pen):
    recording = RecordingPen()
    glyphs["one"].draw(recording)
    recording.replay(TransformPen(pen, (1, 0, 0, 1, FLAG_SHIFT, 0)))
    left = FLAG_SHIFT + STEM_LEFT
    pen.moveTo((left, TOP))
    pen.lineTo((left, TOP - 144))
    pen.lineTo((left - 300, TOP - 304))
    pen.lineTo((left - 300, TOP - 224))
    pen.closePath()


def main():
    font = TTFont(SOURCE)
    replace(font, "zero", zero, int(font["hmtx"]["zero"][0] * ZERO_WIDTH))
    replace(font, "one", one, font["hmtx"]["one"][0] + FLAG_SHIFT)
    for record in font["name"].names:
        if record.nameID in (1, 4, 16):
            record.string = "Orvalo Display"
        elif record.nameID in (3, 6):
            record.string = "OrvaloDisplay-Regular"
    font.save(TARGET)
    return 0


if __name__ == "__main__":
    sys.exit(main())
