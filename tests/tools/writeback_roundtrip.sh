#!/bin/sh
# Reads each document of a table (tools/writeback.table) with qv_tree,
# writes it back as LaTeX, reads that and compares: the DOM outline, the
# plain text and the write-back must not change. The write-back's last
# line end is dropped before it is read again (it would be read as a blank
# of its own). Prints the first document that changes, with the
# differences.
#   writeback_roundtrip.sh QV_TREE TABLE
qv_tree=$1
table=$2
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
status=0
row=0
while IFS= read -r line || [ -n "$line" ]; do
  case "$line" in '#'*|'') continue ;; esac
  row=$((row + 1))
  printf '%s' "$line" > "$dir/first.tex"
  for form in latex dom text; do
    "$qv_tree" --maple --write "$form" "$dir/first.tex" > "$dir/first.$form" 2>/dev/null || { printf 'row %d: %s: qv_tree failed\n' "$row" "$line"; exit 1; }
  done
  printf '%s' "$(cat "$dir/first.latex")" > "$dir/second.tex"
  for form in latex dom text; do
    "$qv_tree" --maple --write "$form" "$dir/second.tex" > "$dir/second.$form" 2>/dev/null || { printf 'row %d: %s: qv_tree failed\n' "$row" "$line"; exit 1; }
    if ! cmp -s "$dir/first.$form" "$dir/second.$form"; then
      printf 'row %d: %s: the %s changes when the write-back is read\n' "$row" "$line" "$form"
      diff -u "$dir/first.$form" "$dir/second.$form"
      status=1
    fi
  done
done < "$table"
[ "$row" -gt 0 ] || { printf 'no documents in %s\n' "$table"; exit 1; }
exit $status
