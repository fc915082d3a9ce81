#!/usr/bin/env python3
"""Writes the glyph sources of the display fonts (the *.bdf files next to this
script) from the Debian bitmap fonts and the hand-drawn glyphs below.

The BDF files are the sources that the build reads (tools/font_builder); this
script only made them and is kept so that they can be made again the same way
or a glyph can be redrawn. It needs the packages xfonts-base, xfonts-terminus
and pcf2bdf:

    python3 resources/fonts/derive_fonts.py

Text fonts (0, 1, 3) are keyed by Unicode code point; the build places each
glyph at the display code that shows the character (display/char_table.h).
The digit and pictogram fonts (2, 4, 5 and the composite 12x16 digits) are
keyed by their glyph index.
"""
import os
import re
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
X11 = '/usr/share/fonts/X11/misc'

MISC_FIXED_COPYRIGHT = 'Public domain font.  Share and enjoy.'
TERMINUS_COPYRIGHT = ('Derived from Terminus Font, Copyright (c) 2010-2014 Dimitar Toshkov Zhekov, '
                      'with Reserved Font Name "Terminus Font"; SIL Open Font License 1.1 (see OFL.txt)')
HAND_COPYRIGHT = 'Drawn for this program'


# --- source fonts -------------------------------------------------------------

class Glyph:
    def __init__(self, w, h, xo, yo, rows):
        self.w, self.h, self.xo, self.yo, self.rows = w, h, xo, yo, rows


class SourceFont:
    def __init__(self, path):
        self.glyphs = {}
        self.ascent = 0
        lines = open(path, encoding='latin-1').read().split('\n')
        i = 0
        while i < len(lines):
            t = lines[i].split()
            if t and t[0] == 'FONT_ASCENT':
                self.ascent = int(t[1])
            elif t and t[0] == 'STARTCHAR':
                enc = None
                while not lines[i].startswith('BITMAP'):
                    t = lines[i].split()
                    if t and t[0] == 'ENCODING':
                        enc = int(t[1])
                    if t and t[0] == 'BBX':
                        w, h, xo, yo = map(int, t[1:5])
                    i += 1
                i += 1
                rows = []
                while not lines[i].startswith('ENDCHAR'):
                    rows.append(int(lines[i], 16))
                    i += 1
                self.glyphs[enc] = Glyph(w, h, xo, yo, rows)
            i += 1

    def has(self, cp):
        return cp in self.glyphs

    def cell(self, cp, cw, ch, base, dx=0):
        """The glyph in a cw x ch grid with its baseline above row `base`.
        Returns (grid, pixels that fell outside the cell)."""
        g = self.glyphs[cp]
        grid = blank(cw, ch)
        lost = 0
        bits = ((g.w + 7) // 8) * 8
        for y in range(g.h):
            for x in range(g.w):
                if (g.rows[y] >> (bits - 1 - x)) & 1:
                    px, py = x + g.xo + dx, base - g.yo - g.h + y
                    if 0 <= px < cw and 0 <= py < ch:
                        grid[py][px] = 1
                    else:
                        lost += 1
        return grid, lost


def load_sources():
    fonts = {}
    with tempfile.TemporaryDirectory() as tmp:
        _convert_sources(tmp, fonts)
    return fonts


def _convert_sources(tmp, fonts):
    for name, file in [('5x8', '5x8.pcf.gz'), ('7x13', '7x13.pcf.gz'), ('9x15', '9x15.pcf.gz'),
                       ('9x15B', '9x15B.pcf.gz'), ('ter16b', 'ter-u16b_unicode.pcf.gz'),
                       ('ter20b', 'ter-u20b_unicode.pcf.gz'), ('ter32b', 'ter-u32b_unicode.pcf.gz')]:
        out = os.path.join(tmp, name + '.bdf')
        subprocess.run(['pcf2bdf', '-o', out, os.path.join(X11, file)], check=True)
        fonts[name] = SourceFont(out)


# --- grids --------------------------------------------------------------------

def blank(w, h):
    return [[0] * w for _ in range(h)]


def art(text, w, h, x0=0, y0=0):
    """A grid from rows of '#' and '.', placed at (x0, y0)."""
    grid = blank(w, h)
    rows = [r.strip() for r in text.strip('\n').split('\n')]
    for y, r in enumerate(rows):
        for x, c in enumerate(r):
            if c == '#':
                grid[y0 + y][x0 + x] = 1
    return grid


def embolden(grid):
    """Doubles every vertical stroke one pixel to the right (the X11 way)."""
    w = len(grid[0])
    return [[1 if r[x] or (x > 0 and r[x - 1] and x < w - 1) else 0 for x in range(w)] for r in grid]


def scale3x(g):
    """The Scale3x pixel-art enlargement: three times the size, diagonals kept smooth."""
    h, w = len(g), len(g[0])

    def p(x, y):
        return g[y][x] if 0 <= x < w and 0 <= y < h else 0

    out = blank(3 * w, 3 * h)
    for y in range(h):
        for x in range(w):
            a, b, c, d, e, f, gg, hh, i = (p(x - 1, y - 1), p(x, y - 1), p(x + 1, y - 1), p(x - 1, y), p(x, y),
                                           p(x + 1, y), p(x - 1, y + 1), p(x, y + 1), p(x + 1, y + 1))
            if b != hh and d != f:
                blk = [[d if d == b else e,
                        b if (d == b and e != c) or (b == f and e != a) else e,
                        f if b == f else e],
                       [d if (d == b and e != gg) or (d == hh and e != a) else e, e,
                        f if (b == f and e != i) or (hh == f and e != c) else e],
                       [d if d == hh else e,
                        hh if (d == hh and e != i) or (hh == f and e != gg) else e,
                        f if hh == f else e]]
            else:
                blk = [[e] * 3 for _ in range(3)]
            for j in range(3):
                for k in range(3):
                    out[3 * y + j][3 * x + k] = blk[j][k]
    return out


class Canvas:
    """A small drawing surface for the pictograms."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.g = blank(w, h)

    def dot(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.g[y][x] = 1

    def line(self, x0, y0, x1, y1, thick=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for k in range(n + 1):
            x = round(x0 + (x1 - x0) * k / n)
            y = round(y0 + (y1 - y0) * k / n)
            for dy in range(thick):
                for dx in range(thick):
                    self.dot(x + dx, y + dy)

    def rect(self, x0, y0, x1, y1, fill=False):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if fill or y in (y0, y1) or x in (x0, x1):
                    self.dot(x, y)

    def round_rect(self, x0, y0, x1, y1):
        self.line(x0 + 2, y0, x1 - 2, y0)
        self.line(x0 + 2, y1, x1 - 2, y1)
        self.line(x0, y0 + 2, x0, y1 - 2)
        self.line(x1, y0 + 2, x1, y1 - 2)
        for (x, y) in [(x0 + 1, y0 + 1), (x1 - 1, y0 + 1), (x0 + 1, y1 - 1), (x1 - 1, y1 - 1)]:
            self.dot(x, y)

    def circle(self, cx, cy, r, fill=False):
        for y in range(cy - r - 1, cy + r + 2):
            for x in range(cx - r - 1, cx + r + 2):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if (fill and d <= r + 0.3) or (not fill and abs(d - r) < 0.6):
                    self.dot(x, y)

    def paste(self, grid, x0, y0):
        for y, r in enumerate(grid):
            for x, v in enumerate(r):
                if v:
                    self.dot(x0 + x, y0 + y)


# --- BDF output ---------------------------------------------------------------

def write_bdf(path, name, cw, ch, descent, glyphs, copyright, registry, comments):
    """glyphs: list of (encoding, glyph name, grid); every glyph is a full cell."""
    out = ['STARTFONT 2.1']
    for c in comments:
        out.append('COMMENT ' + c)
    out += ['FONT ' + name, 'SIZE %d 75 75' % ch, 'FONTBOUNDINGBOX %d %d 0 %d' % (cw, ch, -descent),
            'STARTPROPERTIES 7', 'COPYRIGHT "%s"' % copyright.replace('"', "''"), 'FONT_ASCENT %d' % (ch - descent),
            'FONT_DESCENT %d' % descent, 'SPACING "C"', 'CHARSET_REGISTRY "%s"' % registry,
            'CHARSET_ENCODING "%s"' % ('1' if registry == 'ISO10646' else '0'), 'DEFAULT_CHAR 32',
            'ENDPROPERTIES', 'CHARS %d' % len(glyphs)]
    bytes_per_row = (cw + 7) // 8
    for enc, gname, grid in glyphs:
        assert len(grid) == ch and all(len(r) == cw for r in grid), gname
        out += ['STARTCHAR ' + gname, 'ENCODING %d' % enc, 'SWIDTH %d 0' % (cw * 1000 // ch),
                'DWIDTH %d 0' % cw, 'BBX %d %d 0 %d' % (cw, ch, -descent), 'BITMAP']
        for r in grid:
            v = 0
            for x in range(bytes_per_row * 8):
                v = (v << 1) | (r[x] if x < cw else 0)
            out.append('%0*X' % (bytes_per_row * 2, v))
        out.append('ENDCHAR')
    out.append('ENDFONT')
    with open(path, 'w', newline='\n') as f:
        f.write('\n'.join(out) + '\n')


def uname(cp):
    return 'uni%04X' % cp


# --- the character table ------------------------------------------------------

def table_characters():
    """code -> code point, read from display/char_table.h."""
    text = open(os.path.join(ROOT, 'display', 'char_table.h'), encoding='utf-8').read()
    body = text[text.index('kDisplayCharTable[256] = {'):]
    body = body[body.index('{') + 1:body.index('};')]
    body = re.sub(r'//[^\n]*', '', body)
    values = [int(v, 0) for v in re.findall(r'0x[0-9A-Fa-f]+|\b\d+\b', body)]
    assert len(values) == 256, len(values)
    return values


# --- hand-drawn glyphs of the text fonts ---------------------------------------

HAND_6x8 = {
    0x002E: """
        ......
        ......
        ......
        ......
        ......
        .##...
        .##...
        ......
    """,  # on the baseline, like the dots of ':', for decimal points
    0x0025: """
        ......
        ##..#.
        ##.#..
        ..#...
        .#....
        #..##.
        ...##.
        ......
    """,
    0x0431: """
        ..###.
        .#....
        #.....
        ###...
        #..#..
        #..#..
        .##...
        ......
    """,  # misc-fixed draws it like the digit 6
    0x0444: """
        ......
        ..#...
        ..#...
        .###..
        #.#.#.
        #.#.#.
        .###..
        ..#...
    """,  # the upright form; misc-fixed has a cursive one that reads badly
    0x005F: """
        ......
        ......
        ......
        ......
        ......
        ......
        #####.
        #####.
    """,  # also the minus sign of the 16x24 and 12x16 digits: two rows, low in the cell
    0x2713: """
        ......
        ....#.
        ....#.
        ...#..
        #..#..
        .##...
        .#....
        ......
    """,
    0x2B0D: """
        ..#...
        .###..
        #####.
        ......
        #####.
        .###..
        ..#...
        ......
    """,
    0x23EB: """
        ..#...
        .###..
        #####.
        ..#...
        .###..
        #####.
        ......
        ......
    """,
    0x23EC: """
        ......
        #####.
        .###..
        ..#...
        #####.
        .###..
        ..#...
        ......
    """,
    # Limit marks beside a bar: the limit lies on row 4 and the mark points
    # at the bar on its left.
    0x25E3: """
        ......
        #.....
        ##....
        ###...
        ####..
        ......
        ......
        ......
    """,
    0x25E4: """
        ......
        ......
        ......
        ......
        ####..
        ###...
        ##....
        #.....
    """,
}

HAND_8x12 = {
    0x2713: """
        ........
        ........
        ......#.
        ......#.
        .....#..
        .....#..
        #...#...
        .#..#...
        ..##....
        ..#.....
        ........
        ........
    """,
    0x2B0D: """
        ........
        ...#....
        ..###...
        .#####..
        #######.
        ........
        #######.
        .#####..
        ..###...
        ...#....
        ........
        ........
    """,
    0x23EB: """
        ........
        ...#....
        ..###...
        .#####..
        #######.
        ...#....
        ..###...
        .#####..
        #######.
        ........
        ........
        ........
    """,
    0x23EC: """
        ........
        ........
        #######.
        .#####..
        ..###...
        ...#....
        #######.
        .#####..
        ..###...
        ...#....
        ........
        ........
    """,
}

HAND_12x16 = {
    0x2B0D: """
        ............
        .....#......
        ....###.....
        ...#####....
        ..#######...
        .#########..
        ............
        ............
        .#########..
        ..#######...
        ...#####....
        ....###.....
        .....#......
        ............
        ............
        ............
    """,
    0x23EB: """
        ............
        .....#......
        ....###.....
        ...#####....
        ..#######...
        .#########..
        .....#......
        ....###.....
        ...#####....
        ..#######...
        .#########..
        ............
        ............
        ............
        ............
        ............
    """,
    0x23EC: """
        ............
        ............
        .#########..
        ..#######...
        ...#####....
        ....###.....
        .....#......
        .#########..
        ..#######...
        ...#####....
        ....###.....
        .....#......
        ............
        ............
        ............
        ............
    """,
}

TINY_DIGITS = [  # 3 x 5, glyph index = digit code
    '### #.# #.# #.# ###', '.#. ##. .#. .#. ###', '### ..# ### #.. ###', '### ..# .## ..# ###',
    '#.# #.# ### ..# ..#', '### #.. ### ..# ###', '### #.. ### #.# ###', '### ..# ..# .#. .#.',
    '### #.# ### #.# ###', '### #.# ### ..# ###',
    '... ... ... ... ...',  # 10 blank
    '... .#. ### .#. ...',  # 11 plus
    '... ... ### ... ...',  # 12 minus
    '... ... ... ... .#.',  # 13 point
    '..# ..# .#. #.. #..',  # 14 slash (a colon would be the 8 in reverse colours)
    '### #.. ##. #.. ###',  # 15 E
    '#.# ..# .#. #.. #.#',  # 16 percent
]


# --- the fonts ----------------------------------------------------------------

def text_font(src, fallbacks, hand, cw, ch, base, dx, characters, overrides=None):
    """Glyphs for every character, from the first source font that has it."""
    glyphs, report = {}, []
    for cp in characters:
        if overrides and cp in overrides:
            glyphs[cp] = overrides[cp]
            continue
        if cp in hand:
            glyphs[cp] = art(hand[cp], cw, ch)
            continue
        for f, fdx, fbase, bold in [(src, dx, base, False)] + fallbacks:
            if f.has(cp):
                grid, lost = f.cell(cp, cw, ch, fbase, fdx)
                if bold:
                    grid = embolden(grid)
                if lost:
                    report.append('U+%04X lost %d pixels' % (cp, lost))
                glyphs[cp] = grid
                break
        else:
            raise SystemExit('no glyph for U+%04X in a %dx%d font' % (cp, cw, ch))
    return glyphs, report


def composite_digit_glyphs(src):
    """The 12x16 digits and state glyphs of font 3 (digit codes 0-9, 11-19)."""
    ter20, ter16 = src['ter20b'], src['ter16b']
    out = {}
    for d in range(10):
        out[d] = ter20.cell(ord('0') + d, 12, 16, 15, 1)[0]  # rows 2-14
    # Loop state glyphs: Automatic, Cascade, Remote, Manual, autotuning.
    for code, letter in zip(range(11, 16), 'AKПPC'):
        c = Canvas(12, 16)
        c.round_rect(0, 0, 11, 15)
        c.paste(ter16.cell(ord(letter), 12, 16, 13, 2)[0], 0, 0)
        out[code] = c.g
    up = art("""
        .....#......
        ....###.....
        ...#####....
        ..#######...
        .#########..
        ############
    """, 12, 8, 0, 1)
    down = [r[:] for r in reversed(up)]
    none = blank(12, 8)
    out[16] = up + none      # high warning: one mark in the upper half
    out[17] = up + up        # high alarm
    out[18] = down + down    # low alarm
    out[19] = none + down    # low warning: one mark in the lower half
    return out


def pictograms():
    """The 16x24 pictograms, four glyphs each (64 x 24), and the loop state glyphs."""

    def icon_relay(c):
        c.rect(2, 8, 17, 21)
        c.line(2, 21, 17, 8)
        c.line(9, 3, 9, 7)

    def icon_input(c):
        c.line(1, 14, 13, 14, 2)
        for k in range(6):
            c.line(13 + k, 9 + k, 13 + k, 20 - k)

    def icon_bell(c, narrow=False):
        cx = 10
        c.line(cx, 3, cx + 1, 3)
        c.rect(cx - 2, 5, cx + 3, 6, fill=True)
        for y in range(7, 18):
            half = (2 if narrow else 3) + (y - 7) * 3 // 10
            c.line(cx - half, y, cx + 1 + half, y)
        edge = 5 if narrow else 2
        c.line(edge, 18, 21 - edge, 18)
        c.line(edge, 19, 21 - edge, 19)
        c.rect(cx - 1, 20, cx + 2, 21, fill=True)

    def icon_bell_ringing(c):
        icon_bell(c, True)
        c.line(3, 4, 2, 5)
        c.line(2, 7, 1, 11)
        c.line(18, 4, 19, 5)
        c.line(19, 7, 20, 11)

    def icon_check(c):
        c.line(2, 13, 7, 19, 3)
        c.line(7, 19, 17, 4, 3)

    def switch(c, on):
        y = 15
        c.line(22, y, 28, y, 2)
        c.circle(31, y, 2)
        c.circle(31, y + 1, 2)
        c.circle(57, y, 2)
        c.circle(57, y + 1, 2)
        c.line(60, y, 63, y, 2)
        if on:
            c.line(33, y, 55, y, 2)
        else:
            c.line(33, y - 1, 53, y - 11, 2)

    kinds = [(11, icon_relay, True), (27, icon_input, True), (43, icon_bell, True),
             (59, icon_bell_ringing, True), (75, icon_check, False)]
    out = {}
    for first, icon, has_inverted in kinds:
        for inverted in ([False, True] if has_inverted else [False]):
            for on in (False, True):
                c = Canvas(64, 24)
                sign = Canvas(22, 24)
                icon(sign)
                if inverted:  # inverted logic: the sign in negative
                    box = Canvas(22, 24)
                    box.rect(0, 1, 21, 22, fill=True)
                    for corner in [(0, 1), (21, 1), (0, 22), (21, 22)]:
                        box.g[corner[1]][corner[0]] = 0
                    sign.g = [[b & ~v & 1 for b, v in zip(br, vr)] for br, vr in zip(box.g, sign.g)]
                c.paste(sign.g, 0, 0)
                switch(c, on)
                code = first + (8 if inverted else 0) + (4 if on else 0)
                for k in range(4):
                    out[code + k] = [r[16 * k:16 * k + 16] for r in c.g]
    return out


def main():
    src = load_sources()
    table = table_characters()
    chars = sorted(set(cp for cp in table if cp))  # every character of the table

    notes = ['Glyph source of display font %d; the build turns it into %s (tools/font_builder).',
             'Encodings are %s.']

    # Font 0, 6 x 8, every code 0-255.
    g0, r0 = text_font(src['5x8'], [], HAND_6x8, 6, 8, 7, 0, chars)
    write_bdf(os.path.join(HERE, 'font0_6x8.bdf'), 'display-font0-6x8', 6, 8, 1,
              [(cp, uname(cp), g0[cp]) for cp in chars], MISC_FIXED_COPYRIGHT + ' Symbols drawn for this program.',
              'ISO10646', [notes[0] % (0, 'kFont6x8'), notes[1] % 'Unicode code points',
                           'Letters, digits and most symbols: X11 misc-fixed 5x8 (public domain).'])

    # Font 1, 8 x 12, codes 32-220.
    chars1 = sorted(set(cp for code, cp in enumerate(table) if cp and 32 <= code <= 220))
    g1, r1 = text_font(src['7x13'], [], HAND_8x12, 8, 12, 10, 0, chars1)
    write_bdf(os.path.join(HERE, 'font1_8x12.bdf'), 'display-font1-8x12', 8, 12, 2,
              [(cp, uname(cp), g1[cp]) for cp in chars1], MISC_FIXED_COPYRIGHT + ' Symbols drawn for this program.',
              'ISO10646', [notes[0] % (1, 'kFont8x12'), notes[1] % 'Unicode code points',
                           'Letters, digits and most symbols: X11 misc-fixed 7x13 (public domain), top row dropped.'])

    # Font 3, 12 x 16, codes 0-239; its digits are the composite digits.
    composite = composite_digit_glyphs(src)
    chars3 = sorted(set(cp for code, cp in enumerate(table) if cp and code <= 239))
    ter20 = src['ter20b']
    digit_like = {ord(c): ter20.cell(ord(c), 12, 16, 15, 1)[0] for c in '.:-+'}
    digit_like.update({ord('0') + d: composite[d] for d in range(10)})
    g3, r3 = text_font(src['9x15B'], [(src['9x15'], 1, 13, True)], HAND_12x16, 12, 16, 13, 1, chars3,
                       digit_like)
    write_bdf(os.path.join(HERE, 'font3_12x16.bdf'), 'display-font3-12x16', 12, 16, 3,
              [(cp, uname(cp), g3[cp]) for cp in chars3],
              MISC_FIXED_COPYRIGHT + ' Digits and . : - + ' + TERMINUS_COPYRIGHT + '.', 'ISO10646',
              [notes[0] % (3, 'kFont12x16'), notes[1] % 'Unicode code points',
               'Letters and symbols: X11 misc-fixed 9x15B (public domain), 9x15 emboldened where 9x15B has none.',
               'Digits and . : - +: Terminus Font 10x20 bold (SIL OFL 1.1), the same as the composite digits.'])

    # Composite 12x16 digits, digit codes 0-9 and 11-19.
    write_bdf(os.path.join(HERE, 'composite_12x16.bdf'), 'display-composite-12x16', 12, 16, 0,
              [(k, 'digit%d' % k, composite[k]) for k in sorted(composite)],
              TERMINUS_COPYRIGHT + '. State glyphs drawn for this program.', 'DisplayDigitCode',
              ['Glyph source of the 12x16 digits of font 3 (kCompositeDigitPieces): the build cuts each',
               'into four 6x8 quarters and stores them as font-0 glyphs. Encodings are digit codes:',
               '0-9 digits, 11-15 loop states (Automatic, Cascade, Remote, Manual, autotuning),',
               '16 high warning, 17 high alarm, 18 low alarm, 19 low warning.',
               'Digits: Terminus Font 10x20 bold (SIL OFL 1.1).'])

    # Font 2, 16 x 24: digits, pictograms and loop state glyphs, index 0-87.
    g2 = {}
    for d in range(10):
        g2[d] = src['ter32b'].cell(ord('0') + d, 16, 24, 23, 1)[0]
    g2[10] = blank(16, 24)
    g2.update(pictograms())
    for code, letter in zip(range(83, 88), 'AKПPC'):
        c = Canvas(16, 24)
        c.round_rect(0, 1, 15, 22)
        c.paste(ter20.cell(ord(letter), 16, 24, 18, 3)[0], 0, 0)
        g2[code] = c.g
    assert sorted(g2) == list(range(88)), sorted(set(range(88)) - set(g2))
    write_bdf(os.path.join(HERE, 'font2_16x24.bdf'), 'display-font2-16x24', 16, 24, 1,
              [(k, 'g%02d' % k, g2[k]) for k in range(88)],
              TERMINUS_COPYRIGHT + '. Pictograms and state glyphs drawn for this program.', 'DisplayGlyphIndex',
              ['Glyph source of font 2 (kFont16x24). Encodings are glyph indices:',
               '0-9 digits, 10 blank; pictograms of four glyphs (64 x 24) from 11 outputs and status',
               'signals, 27 discrete inputs, 43 signal outputs, 59 signal outputs waiting for an',
               'acknowledgement, 75 enable outputs; +4 on, +8 inverted (not for enable outputs);',
               '83-87 loop states Automatic, Cascade, Remote, Manual, autotuning.',
               'Digits: Terminus Font 16x32 bold (SIL OFL 1.1).'])

    # Font 4, 28 x 40 digits: Terminus 10x20 bold digits enlarged three times.
    g4 = {}
    for d in range(10):
        g = ter20.cell(ord('0') + d, 10, 16, 16, 0)[0][3:16]  # rows 3-15: the digit itself
        s = scale3x([r[1:9] for r in g])                      # 24 x 39
        cell = blank(28, 40)
        for y in range(39):
            for x in range(24):
                cell[y + 1][x + 2] = s[y][x]
        g4[d] = cell
    write_bdf(os.path.join(HERE, 'font4_digits_28x40.bdf'), 'display-font4-28x40', 28, 40, 0,
              [(d, 'digit%d' % d, g4[d]) for d in range(10)],
              TERMINUS_COPYRIGHT + ', enlarged three times (Scale3x).', 'DisplayDigitCode',
              ['Glyph source of font 4 (kDigits28x40). Encodings are digit codes 0-9.',
               'Terminus Font 10x20 bold digits (SIL OFL 1.1), enlarged three times with Scale3x.'])

    # Font 5, 3 x 5 digits.
    g5 = []
    for k, rows in enumerate(TINY_DIGITS):
        g5.append((k, 'tiny%d' % k, art('\n'.join(rows.split()), 3, 5)))
    write_bdf(os.path.join(HERE, 'font5_digits_3x5.bdf'), 'display-font5-3x5', 3, 5, 0, g5, HAND_COPYRIGHT,
              'DisplayDigitCode',
              ['Glyph source of font 5 (kDigits3x5). Encodings are digit codes: 0-9 digits, 10 blank,',
               '11 plus, 12 minus, 13 point, 14 slash, 15 E, 16 percent. Drawn for this program.'])

    for name, report in [('font 0', r0), ('font 1', r1), ('font 3', r3)]:
        for line in report:
            print(name + ': ' + line)


if __name__ == '__main__':
    main()
