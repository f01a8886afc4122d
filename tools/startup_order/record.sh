#!/bin/sh
# Writes the names of the functions the program runs from its start to its first screen, one
# a line, for the linker to lay side by side (src/startup_functions.txt, make startup-order).
# The kernel maps the pages around each page of code that runs, so start-up code spread over
# the whole program makes nearly all of it resident.
#
# The program runs under valgrind's callgrind on a terminal of its own, 80x25, until it first
# waits for a key: the title screen is then on the terminal.
#   tools/startup_order/record.sh build/kelvaro > src/startup_functions.txt
set -eu

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 PROGRAM" >&2
  exit 2
fi
program=$(realpath "$1")
work=$(mktemp -d)
session=""
cleanup() {
  if [ -n "$session" ]; then kill -- "-$session" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# stdin stays open, so the program waits for a key as it would for a user.
run="stty rows 25 cols 80; exec valgrind --tool=callgrind --demangle=no \
--dump-before='*poll' --callgrind-out-file=$work/profile $program"
(cd "$work" && exec setsid sh -c "sleep 600 | HOME='$work' TERM=xterm-256color LANG=C.UTF-8 \
script -qec \"$run\" /dev/null >'$work/terminal' 2>&1") &
session=$!

waited=0
while [ ! -s "$work/profile.1" ]; do
  if [ "$waited" -ge 240 ]; then
    echo "$0: the program did not wait for a key within two minutes:" >&2
    cat "$work/terminal" >&2
    exit 1
  fi
  sleep 0.5
  waited=$((waited + 1))
done
# The profile is complete once callgrind has written its totals.
while ! grep -q '^totals:' "$work/profile.1"; do sleep 0.5; done

echo "# The functions the program runs from its start to its first screen, which the linker"
echo "# lays side by side at the head of its code. Made by tools/startup_order/record.sh"
echo "# (make startup-order); a name no build has any more is passed over."
# Lines of the form "  91,123 ( 2.52%)  file:function [object]"; a complete object's
# constructor or destructor is an alias in the section of the base object's.
callgrind_annotate --threshold=100 "$work/profile.1" |
  sed -n "s|^ *[0-9,]* ([ 0-9.]*%)  .*:\([A-Za-z_][A-Za-z0-9_.\$]*\) \[$program\]\$|\1|p" |
  sed -e 'p' -e 's/\([CD]\)1\(E\|I\)/\12\2/' |
  LC_ALL=C sort -u
