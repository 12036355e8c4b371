#!/usr/bin/env bash
# The plug-in's view on a virtual X display, driven by the probe as a
# person would drive it: right-clicks show the document's menu on the
# screen (Copy greyed while nothing is selected; Escape closes the submenu,
# then the menu; a press outside dismisses it), Select All and then Copy
# chosen from the menu put the document's text on the CLIPBOARD selection,
# which reads back as UTF-8 (an "é" of the document as U+00E9) and as
# Latin-1; a drag across three leaves copies those three. A long clipboard
# text comes in parts. The view shows the test document tree (a leaf a
# character), since the typeset document classes come later. Every wait is
# for a real condition, never a fixed time.
#   x11_view_session.sh X11_VIEW_FIXTURE X11_PROBE
set -euo pipefail
fixture=$1 probe=$2
source "$(dirname "$0")/xvfb.sh"

# Leaf i of the row is centred at (22 + 20 i, 22) in the window.
printf 'abcd\xc3\xa9' >"$work/all.utf8"
printf 'abcd\xe9' >"$work/all.latin1"
printf 'bcd' >"$work/bcd"
"$fixture" $'abcd\xe9' &
viewer=$!
"$probe" window "qvfixture - " \
  right-click 42 22 choose "&Edit" greyed "&Copy" key Escape key Escape menu-gone \
  right-click 42 22 choose "&Edit" choose "&Select All" \
  right-click 42 22 choose "&Edit" choose "&Copy" \
  clipboard-utf8 "$work/all.utf8" clipboard-string "$work/all.latin1" \
  click 22 22 drag 42 22 82 22 \
  right-click 62 22 choose "&Edit" choose "&Copy" clipboard-utf8 "$work/bcd" \
  right-click 62 22 click 300 150 menu-gone \
  close gone
status=0
wait "$viewer" || status=$?
viewer=
if [ "$status" -ne 0 ]; then
  echo "the view ended with status $status after the close request" >&2
  exit 1
fi

# 300,001 bytes on the clipboard: more than one part of the selection.
/usr/bin/python3 - "$work" <<'PY'
import sys
pattern = b'0123456789\xe9\n'
text = bytes(pattern[i % len(pattern)] for i in range(300001))
open(sys.argv[1] + '/long.latin1', 'wb').write(text)
open(sys.argv[1] + '/long.utf8', 'wb').write(text.decode('cp1252').encode('utf-8'))
PY
"$fixture" --clipboard-bytes 300001 x &
viewer=$!
# Requestors that stop asking for parts (more than the owner keeps) leave
# the clipboard answering the others; the probe that started them is gone
# before the next asks.
"$probe" window "qvfixture - " clipboard-offers UTF8_STRING clipboard-offers STRING clipboard-offers TARGETS \
  clipboard-refuses image/png clipboard-refuses MULTIPLE \
  clipboard-utf8 "$work/long.utf8" clipboard-stall 40
"$probe" window "qvfixture - " clipboard-utf8 "$work/long.utf8" clipboard-string "$work/long.latin1" close gone
wait "$viewer"
viewer=
echo "2 passed, 0 failed"
