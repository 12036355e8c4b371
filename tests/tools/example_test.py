#!/usr/bin/python3
"""qvview reads, lays out and draws an example document whole, as `./run
show` shows it: it ends with status 0, writes nothing to standard error,
opens no window (no parsing-error list, no dialog), draws no red mark,
shows no error element of live mathematics in its text, and shows the
pictures and clips it names (each given as a colour that only that
picture has). qv_tree reads the same document without a parse error and
shows no error element among its live expressions. Every file the
document names for a picture, a sound, a clip or a document link lies
beside it (a sound that is missing makes no mark: it is never heard).

    example_test.py [--popups N,N...] QVVIEW QV_TREE DOCUMENT HEIGHT [COLOUR...]

The window is 800 pixels wide and HEIGHT tall; the test fails when the
document does not end above the window's last rows, so that every line of
it is looked at. COLOUR is RRGGBB.

Red marks are what the reader and the views draw in pure red for what
they could not show (an unknown command's name, an error element of
MathML, a character no table knows); the colours of evaluation links and
of function names, red by default, are set to green for the run so that
they cannot be taken for one. Parse errors are collected and shown in a
list at the end of the load (the setting "ReportParseErrors" 2), which the
dialog log records. Live mathematics draws all it shows in the colour of
live mathematics, its error elements ("<null/>", "<invalid op/>", ...), a
missing argument ("[NULL]"), a character code no table knows ("0x10FFFD")
and an unknown entity reference ("&foo;") included, so the plain text and
the live expressions' displays (qv_tree --write markup) are searched for
them. With --popups, the links of those numbers (in tree order) are
activated, their dialogs answered with OK, and every pop-up text window
they open must show no red mark either.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

RED = (255, 0, 0)
WHITE = (255, 255, 255)
ERROR_TEXTS = re.compile(r"<null/>|<invalid|\[NULL\]|0x[0-9A-F]{4,6}|&[A-Za-z][A-Za-z0-9.]*;")
# Rows at the bottom and columns at the right edge of the window that
# must be blank.
MARGIN = 40
EDGE = 8
# The commands that name a file, the file in the group that follows.
NAMED_FILES = re.compile(r"\\(?:includegraphics\*?(?:\[[^]]*\])*|includeaudio|backgroundsound|audioLink|videoLink"
                         r"|docLink(?:\[[^]]*\])?|includevideo\*?(?:\[[^]]*\])*\{[^{}]*\}\{(?:[^{}]|\{[^{}]*\})*\})"
                         r"\{([^{}]*)\}")
SETTINGS = """[Settings]
ReportParseErrors=2
[Colors]
LiveLink=0 128 0
LoglikeFunctions=0 128 0
"""


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """Width, height and the rows of (r, g, b) pixels of an 8-bit RGB or RGBA
    PNG file without interlacing."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    at, idat, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"an unexpected PNG form: depth {depth}, colour type {colour}, interlace {interlace}")
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(idat))
    stride = width * step
    previous = bytearray(stride)
    rows = []
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                upper_left = previous[i - step] if i >= step else 0
                line[i] = (line[i] + paeth(left, up, upper_left)) & 0xFF
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, step)])
        previous = line
    return width, height, rows


def look_at_picture(path, wanted):
    """What is wrong with the drawn window, as a list of sentences."""
    failures = []
    width, height, rows = read_png(path)
    red = [(x, y) for y, row in enumerate(rows) for x, pixel in enumerate(row) if pixel == RED]
    if red:
        failures.append(f"{len(red)} red pixels, the first at {red[0]} of {width} x {height}")
    seen = {pixel for row in rows for pixel in row}
    for colour in wanted:
        if colour not in seen:
            failures.append("no pixel of colour %02X%02X%02X: a picture or clip is not shown" % colour)
    # A document longer than the window gets a scroll bar at its right
    # edge, and its text runs to the last row.
    edge = [pixel for row in rows for pixel in row[width - EDGE:]]
    bottom = [pixel for row in rows[height - MARGIN:] for pixel in row]
    if any(pixel != WHITE for pixel in edge + bottom):
        failures.append(f"the document does not end above the last {MARGIN} rows of the {height}-pixel window, "
                        "or the window has a scroll bar: part of it is not looked at; give a greater HEIGHT")
    return failures


def error_texts(what, text):
    found = sorted(set(ERROR_TEXTS.findall(text)))
    return [f"{what} shows {', '.join(found)}:\n{text}"] if found else []


def missing_files(document):
    with open(document, encoding="latin-1") as f:
        names = NAMED_FILES.findall(f.read())
    folder = os.path.dirname(document)
    missing = [name for name in names if ":" not in name and not os.path.isfile(os.path.join(folder, name))]
    return [f"the document names {name}, which is not beside it" for name in missing]


def read_with_qv_tree(qv_tree, document):
    result = subprocess.run([qv_tree, "--write", "markup", document], capture_output=True, text=True)
    failures = error_texts("a live expression", result.stdout)
    if result.returncode != 0 or result.stderr:
        failures.append(f"qv_tree ended with {result.returncode} and wrote:\n{result.stderr}")
    return failures


def run_environment(folder):
    """The environment of a run whose settings folder is FOLDER (holding
    SETTINGS), with its modal windows logged to FOLDER/dialogs.log."""
    settings = os.path.join(folder, "Zorvik")
    os.makedirs(settings)
    with open(os.path.join(settings, "quorvex Quillora Browser, Standard Edition.ini"), "w") as f:
        f.write(SETTINGS)
    environment = dict(os.environ, QUORVEX_CONFIG_HOME=folder, QUORVEX_DIALOG_LOG=os.path.join(folder, "dialogs.log"))
    environment.pop("QUORVEX_DIALOG_SCRIPT", None)
    return environment


def show_with_qvview(qvview, document, height, wanted):
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        environment = run_environment(folder)
        log = environment["QUORVEX_DIALOG_LOG"]
        picture = os.path.join(folder, "shown.png")
        result = subprocess.run([qvview, "--png", picture, "--width", "800", "--height", height, "--dump", "text",
                                 document], env=environment, capture_output=True, text=True)
        if result.returncode != 0:
            failures.append(f"qvview ended with {result.returncode}")
        if result.stderr:
            failures.append(f"qvview wrote to standard error:\n{result.stderr}")
        failures += error_texts("the text", result.stdout)
        if os.path.exists(log) and os.path.getsize(log):
            with open(log) as f:
                failures.append(f"qvview opened a window:\n{f.read()}")
        if os.path.exists(picture):
            failures += look_at_picture(picture, wanted)
        else:
            failures.append("qvview wrote no picture")
    return failures


def look_at_popups(qvview, document, links):
    """The links, activated in turn, open their windows; every pop-up text
    window (25003) among them is looked at as it shows: no red pixel. A
    first run, each window answered with its default button, tells which
    windows come; the second answers the same windows with OK (Yes) and
    takes a picture of each pop-up first."""
    failures = []
    steps = "; ".join(f"link {n}" for n in links)
    with tempfile.TemporaryDirectory() as folder:
        environment = run_environment(folder)
        log = environment["QUORVEX_DIALOG_LOG"]
        result = subprocess.run([qvview, "--script", steps, document], env=environment, capture_output=True, text=True)
        transcript = ""
        if os.path.exists(log):
            with open(log) as f:
                transcript = f.read()
        windows = re.findall(r"^window (\d+) ", transcript, re.M)
        if result.returncode != 0 or "25003" not in windows:
            return [f"the links {steps} open no pop-up window (qvview ended with {result.returncode}):\n"
                    f"{result.stderr}"]
        script, pictures = "", []
        for i, window in enumerate(windows):
            script += f"window {window}\n"
            if window == "25003":
                pictures.append(os.path.join(folder, f"popup{i}.png"))
                script += f"png 0 {pictures[-1]}\n"
            script += "press 1\n"
        with open(os.path.join(folder, "answers"), "w") as f:
            f.write(script)
        environment["QUORVEX_DIALOG_SCRIPT"] = os.path.join(folder, "answers")
        result = subprocess.run([qvview, "--script", steps, document], env=environment, capture_output=True, text=True)
        if result.returncode != 0 or result.stderr:
            failures.append(f"qvview answering the pop-ups ended with {result.returncode} and wrote:\n{result.stderr}")
        for picture in pictures:
            if not os.path.exists(picture):
                failures.append(f"no picture of the pop-up window {picture}")
                continue
            width, height, rows = read_png(picture)
            red = [(x, y) for y, row in enumerate(rows) for x, pixel in enumerate(row) if pixel == RED]
            if red:
                failures.append(f"the pop-up window {os.path.basename(picture)} shows {len(red)} red pixels, "
                                f"the first at {red[0]} of {width} x {height}")
    return failures


def main(argv):
    popups = []
    if len(argv) > 2 and argv[1] == "--popups":
        popups = [int(n) for n in argv[2].split(",")]
        argv = argv[:1] + argv[3:]
    if len(argv) < 5:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    qvview, qv_tree, document, height = argv[1], argv[2], os.path.abspath(argv[3]), argv[4]
    wanted = [tuple(int(c[i:i + 2], 16) for i in (0, 2, 4)) for c in argv[5:]]
    failures = missing_files(document) + read_with_qv_tree(qv_tree, document) + show_with_qvview(qvview, document, height, wanted)
    if popups:
        failures += look_at_popups(qvview, document, popups)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
