#!/usr/bin/python3
"""Benchmarks against peers, each in the same run: whole processes timed by
their CPU time (user + system of the process and its children).

  peers.py BUILD_DIR

- first page: qvview --png of examples/welcome.tex and of the generated 1 MB
  article, against latex followed by dvipng of page 1 of the same file;
- formulas: the formula set of bench_math parsed and laid out in-process
  (bench_math's own rate), against KaTeX rendering the same formulas in one
  node process;
- XML: the reader (bench_xml --read-xml, a program of the core library
  alone) against xmllint --stream on the same generated 8 MB MathML file,
  in UTF-8 and in UTF-16. xmllint --stream walks the document with its
  streaming reader, which makes each node and frees it as it moves on, and
  keeps no tree; ours sends every SAX event to a counting handler through
  the parse rules, which make each item's node and drop it. The reader
  that keeps its whole parse tree (--read-xml-tree) is measured too.
A peer that is not installed is reported missing; it never fails the run.
"""
import json
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def cpu_of(args, cwd=None, env=None):
    """CPU seconds the command took, or None when it failed."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    try:
        done = subprocess.run(args, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=600)
    except (OSError, subprocess.TimeoutExpired):
        return None
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu if done.returncode == 0 else None


def best_of(n, args, **kw):
    times = [cpu_of(args, **kw) for _ in range(n)]
    times = [t for t in times if t is not None]
    return min(times) if times else None


def ratio(ours, theirs):
    if ours is None:
        return "ours failed" + ("" if theirs is None else " (peer %.3f s)" % theirs)
    if theirs is None:
        return "%.3f s, peer missing or failed" % ours
    return "%.3f s against %.3f s: %.1f times %s" % (ours, theirs, max(ours, theirs) / max(min(ours, theirs), 1e-9),
                                                     "faster" if ours <= theirs else "slower")


def first_page(build, work):
    qvview = os.path.join(build, "bin", "qvview")
    scaling = os.path.join(build, "bench", "bench_scaling")
    article = os.path.join(work, "article.tex")
    subprocess.run([scaling, "--write", article, "1000000"], check=True)
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["QUORVEX_CONFIG_HOME"] = os.path.join(work, "config")
    have_latex = shutil.which("latex") and shutil.which("dvipng")
    print("First page, whole process (CPU time, best of 3):")
    for name, path in (("welcome.tex", os.path.join(TOP, "examples", "welcome.tex")), ("1 MB article", article)):
        ours = best_of(3, [qvview, "--png", os.path.join(work, "page.png"), path], env=env)
        theirs = None
        if have_latex:
            copy = os.path.join(work, "peer.tex")
            shutil.copyfile(path, copy)

            def latex_then_dvipng():
                a = cpu_of(["latex", "-interaction=batchmode", "peer.tex"], cwd=work)
                dvi = os.path.join(work, "peer.dvi")
                if not os.path.exists(dvi):
                    return None
                b = cpu_of(["dvipng", "-q", "-p", "1", "-l", "1", "-o", "peer.png", "peer.dvi"], cwd=work)
                return None if b is None else (a or 0.0) + b

            runs = [latex_then_dvipng() for _ in range(3)]
            runs = [t for t in runs if t is not None]
            theirs = min(runs) if runs else None
        print("  %-14s qvview --png against latex + dvipng: %s" % (name, ratio(ours, theirs)))


def formulas(build, work):
    source = open(os.path.join(TOP, "bench", "bench_math.cpp"), encoding="utf-8").read()
    block = source[source.index("kFormulas[]"):]
    block = block[:block.index("};")]
    items = [json.loads('"%s"' % s) for s in re.findall(r'^\s*"((?:[^"\\]|\\.)*)",\s*$', block, re.M)]
    math = os.path.join(build, "bench", "bench_math")
    ours = None
    try:
        out = subprocess.run([math, "--benchmark_filter=BM_FormulaParseAndLayout$", "--benchmark_format=json"],
                             capture_output=True, text=True)
        for b in json.loads(out.stdout)["benchmarks"]:
            ours = b.get("formulas/s", ours)
    except (OSError, ValueError, KeyError):
        pass
    katex = os.path.join(build, "peers", "node_modules", "katex")
    theirs = None
    if shutil.which("node") and os.path.isdir(katex):
        script = os.path.join(work, "katex.js")
        with open(script, "w", encoding="utf-8") as f:
            f.write("const katex = require(%s);\n" % json.dumps(katex))
            f.write("const formulas = %s;\n" % json.dumps(
                [(s[2:-2], True) if s.startswith("$$") else (s[1:-1], False) for s in items]))
            f.write("""
const render = () => { for (const [tex, display] of formulas)
  katex.renderToString(tex, {displayMode: display, throwOnError: false}); };
for (let i = 0; i < 50; ++i) render();
let n = 0; const start = process.hrtime.bigint(); let seconds = 0;
while (seconds < 2) { render(); n += formulas.length; seconds = Number(process.hrtime.bigint() - start) / 1e9; }
console.log(n / seconds);
""")
        done = subprocess.run(["node", script], capture_output=True, text=True)
        try:
            theirs = float(done.stdout.strip())
        except ValueError:
            theirs = None
    print("Formulas (%d, parsed and laid out, in-process):" % len(items))
    ours_text = "%.0f/s" % ours if ours else "failed"
    theirs_text = "%.0f/s" % theirs if theirs else "KaTeX missing or failed"
    line = "  quorvex %s, KaTeX %s" % (ours_text, theirs_text)
    if ours and theirs:
        line += ": %.1f times KaTeX's rate" % (ours / theirs)
    print(line)


def xml(build, work):
    path = os.path.join(work, "doc.xml")
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<math xmlns="http://www.w3.org/1998/Math/MathML">\n')
        size, i = 0, 0
        while size < 8 << 20:
            n = str(i)
            row = ('<mrow id="r%s">\n  <msup><mi>x</mi><mn>%s</mn></msup><mo>+</mo>\n'
                   '  <mfrac linethickness="2"><mrow><mi>&#x3B1;</mi><mo>&#x2062;</mo><mi>y</mi></mrow>'
                   '<msqrt><mn>2</mn></msqrt></mfrac>\n'
                   '  <!-- term %s --><mo>&lt;</mo><mtext>caf\u00e9 &amp; th\u00e9</mtext>\n</mrow>\n') % (n, n, n)
            f.write(row)
            size += len(row.encode("utf-8"))
            i += 1
        f.write("</math>\n")
    wide = os.path.join(work, "doc16.xml")
    with open(path, encoding="utf-8") as f:
        text = f.read().replace('encoding="UTF-8"', 'encoding="UTF-16"', 1)
    with open(wide, "wb") as f:
        f.write(text.encode("utf-16"))  # with a byte-order mark
    reader = os.path.join(build, "bench", "bench_xml")
    have_xmllint = shutil.which("xmllint")
    print("XML, 8 MB of MathML, whole process (CPU time, best of 5):")
    for name, doc in (("UTF-8", path), ("UTF-16", wide)):
        theirs = best_of(5, ["xmllint", "--stream", "--noout", doc]) if have_xmllint else None
        ours = best_of(5, [reader, "--read-xml", doc])
        tree = best_of(5, [reader, "--read-xml-tree", doc])
        print("  %-6s reader against xmllint --stream: %s" % (name, ratio(ours, theirs)))
        print("  %-6s reader keeping its tree against xmllint --stream: %s" % (name, ratio(tree, theirs)))


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "build", "release"))
    with tempfile.TemporaryDirectory(prefix="qvpeers") as work:
        for part in (first_page, formulas, xml):
            try:
                part(build, work)
            except Exception as e:  # a part that cannot run says so; the others still run
                print("  %s: could not run (%s)" % (part.__name__, e))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
