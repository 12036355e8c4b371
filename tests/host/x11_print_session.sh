#!/usr/bin/env bash
# Printing on a virtual X display as a person prints: the document's
# context menu opens the print dialog, a click chooses PostScript in its
# Printer group, a click puts the caret in the output box, the file's name
# is typed and Return prints. The file written is PostScript. Every wait
# is for a real condition (a window mapped, a window gone), never a fixed
# time.
#   x11_print_session.sh QVVIEW X11_PROBE DOCUMENT
set -euo pipefail
qvview=$1 probe=$2 document=$3
source "$(dirname "$0")/xvfb.sh"

# The output file's name is relative: qvview runs in the work folder.
# cairo's PostScript surface loses blocks as it finishes a document; the
# suppression names its frames, which only full unwinding shows.
cd "$work"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0" "$qvview" "$document" &
viewer=$!
# The print dialog's points in its client area, from its template in
# dialog units (x * 6 / 4, y * 13 / 8): the PostScript radio button at
# (90, 18) and the output box at (60, 40).
"$probe" window "qvview - " right-click 300 300 choose "P&rint" \
  window "Print" click 150 37 click 150 72 \
  key o key u key t key period key p key s key Return gone
"$probe" window "qvview - " close gone
status=0
wait "$viewer" || status=$?
viewer=
if [ "$status" -ne 0 ]; then
  echo "qvview ended with status $status" >&2
  exit 1
fi
if [ ! -s out.ps ] || [ "$(head -c 4 out.ps)" != "%!PS" ]; then
  echo "printing with PostScript chosen wrote no PostScript file:" >&2
  ls -l "$work" >&2
  exit 1
fi
echo "1 passed, 0 failed"
