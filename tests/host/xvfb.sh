# Sourced by the display session tests: a private Xvfb on a display it
# picks itself, DISPLAY pointing at it, a work folder in $work, and on exit
# the program in $viewer and the server ended and the folder removed.
work=$(mktemp -d)
xvfb=
viewer=
cleanup() {
  [ -n "$viewer" ] && kill "$viewer" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Without an X server to start the session cannot run: it is skipped
# (status 77, which ctest reports as a skip), never passed.
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is not installed; the display session is skipped" >&2
  exit 77
fi

# Xvfb writes the display's number when it accepts clients. It must not
# reset when its last client leaves: a test that connects while it resets
# would find no display (the platform's display tests connect and leave
# one after another).
mkfifo "$work/ready"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/ready" 2>"$work/xvfb.log" &
xvfb=$!
if ! read -r -t 60 display <"$work/ready"; then
  echo "Xvfb did not start; the display session is skipped:" >&2
  cat "$work/xvfb.log" >&2
  exit 77
fi
export DISPLAY=":$display"
