#!/usr/bin/env bash
# qvview on a virtual X display, checked as a person would check it: the
# window shows what qvview --png writes at the same size, Page Down shows
# what a scripted Page Down writes, after a resize the window shows what --png writes
# at the new size, and the close request ends qvview with status 0. A
# click on the document's link (drawn in the links colour) to a label of
# another document shows that document at the label, pixel for pixel as
# the headless run of the same click (--script "click X,Y"), and the
# window's title then names that document. Every
# wait is for a real condition (the display ready, the window mapped, the
# pixels drawn), never a fixed time.
# Text dragged from another program (the probe) onto an input box shows
# as the same text typed there. The platform's own display tests (tooltips
# as X pop-ups, the bell, drops) run on the same display.
#   x11_session.sh QVVIEW X11_PROBE DOCUMENT [PLATFORM_TESTS]
set -euo pipefail
qvview=$1 probe=$2 document=$3 platform_tests=${4:-}
source "$(dirname "$0")/xvfb.sh"

# Waits for qvview to end and fails unless it ended with status 0.
viewer_ended() {
  local status=0
  wait "$viewer" || status=$?
  viewer=
  if [ "$status" -ne 0 ]; then
    echo "qvview ended with status $status $1" >&2
    exit 1
  fi
}

# The pictures headless: --png never uses the display.
"$qvview" --png "$work/page1.png" "$document"
"$qvview" --png "$work/page2.png" --script "key Next" "$document"
"$qvview" --png "$work/small.png" --width 700 --height 550 "$document"

"$qvview" "$document" &
viewer=$!
"$probe" window "qvview - " \
  expect "$work/page1.png" \
  resize-by -100 -50 expect "$work/small.png" \
  resize-by 100 50 expect "$work/page1.png" \
  key Next expect "$work/page2.png" \
  close gone
viewer_ended "after the close request"

# The link, where the picture shows it; followed headless, it must lead
# somewhere else than the page it is on.
read -r link_x link_y < <("$probe" where-colour "$work/page1.png" 0000ff)
"$qvview" --png "$work/link.png" --script "click $link_x,$link_y" "$document"
if cmp -s "$work/page1.png" "$work/link.png"; then
  echo "the click at $link_x,$link_y followed no link" >&2
  exit 1
fi
"$qvview" "$document" &
viewer=$!
"$probe" window "qvview - " \
  expect "$work/page1.png" \
  click "$link_x" "$link_y" expect "$work/link.png"
"$probe" window "qvview - second.tex" close gone
viewer_ended "after following the link"

# Text dragged from another program onto an input box goes in at its
# caret, as typing it there does; beside the box the drag is refused.
printf '\\documentclass{article}\n\\begin{document}\nName: \\inputbox[2in]{\\x}{abcd}\n\\end{document}\n' \
  >"$work/box.tex"
printf 'xy' >"$work/xy.txt"
"$qvview" --png "$work/box.png" "$work/box.tex"
"$qvview" --png "$work/typed.png" --script "click 64,20; key x; key y" "$work/box.tex"
"$qvview" "$work/box.tex" &
viewer=$!
"$probe" window "qvview - " expect "$work/box.png" drop 150 20 "$work/xy.txt" expect "$work/typed.png"
if "$probe" window "qvview - " drop 400 150 "$work/xy.txt" 2>/dev/null; then
  echo "the drag beside the input box was taken" >&2
  exit 1
fi
"$probe" window "qvview - " close gone
viewer_ended "after the drop"

if [ -n "$platform_tests" ]; then
  QV_REQUIRE_DISPLAY=1 "$platform_tests" --gtest_filter='ToolTipDisplay*:KeyDisplay*:XdndDisplay*' --gtest_brief=1
fi
echo "2 passed, 0 failed"
