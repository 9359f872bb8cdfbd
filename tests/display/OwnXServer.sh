#!/usr/bin/env bash
# Our X server and only ours: beside a foreign Xvfb that holds the abstract
# socket of the number ours would pick (as a server of another root or
# container does, its lock and socket files in a /tmp we cannot see), ours
# takes another number and a drawing test of ours passes on it; a client of
# ours sent to the foreign server is refused, loudly; a server that cannot
# start is reported with its own words, and nothing of ours is left behind.
#
#   OwnXServer.sh <xvfb.sh> <drawing test> [its arguments...]
set -euo pipefail
helper=$1
shift
source "$helper"
work=$(mktemp -d)
export TMPDIR=$work
foreign=""
cleanup() {
  vorla_xvfb_stop
  if [ -n "$foreign" ]; then exec 7>&-; wait "$foreign" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
unset DISPLAY XAUTHORITY

# The foreign server runs in a mount namespace with a /tmp of its own, made in
# a user namespace. A chroot (a fresh root) can make no user namespace, nor
# change the propagation of its / for a mount namespace: there it runs as root
# through sudo, without its lock file (-nolock, root's alone), which leaves
# the same trace here: its abstract socket alone.
if unshare --map-root-user --mount true 2>/dev/null; then
  foreign_as=(unshare --map-root-user --mount)
  where="in a mount namespace of its own"
  own_tmp="mount -t tmpfs tmpfs /tmp &&"
  nolock=""
elif sudo -n true 2>/dev/null; then
  foreign_as=(sudo -n)
  where="as root, without a lock file (no user namespace here)"
  own_tmp=""
  nolock=-nolock
else
  echo "SKIPPED: no user namespace and no sudo here, for a foreign server that leaves no file in our /tmp"
  exit 77
fi
n=$(vorla_xvfb_free_number)
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
# It ends when we close its stdin (or die).
mkfifo "$work/hold"
"${foreign_as[@]}" sh -c "$own_tmp"' auth=$(mktemp -p /tmp) && xauth -q -f "$auth" add ":$1" . "$2" || exit 1
  Xvfb ":$1" $3 -auth "$auth" -nolisten tcp -nolisten unix -screen 0 640x480x24 & x=$!
  read -r line; kill $x; wait $x; rm -f "$auth"' sh "$n" "$cookie" "$nolock" <"$work/hold" >"$work/foreign.log" 2>&1 &
foreign=$!
exec 7>"$work/hold"
for _ in $(seq 100); do
  grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix && break
  sleep 0.1
done
grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix || { cat "$work/foreign.log" >&2; fail "the foreign Xvfb did not start on :$n"; }
[ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ] || fail "the foreign server left files in our /tmp"
echo "a foreign Xvfb holds the abstract socket of :$n, $where"

vorla_xvfb_start 1280x1024x24
[ "$DISPLAY" != ":$n" ] || fail "ours took :$n, the foreign server's number"
echo "ours is on $DISPLAY"
"$@" || fail "the drawing test failed on our own server $DISPLAY"

if DISPLAY=":$n" "$@" >"$work/refused.log" 2>&1; then
  fail "a client of ours drew on the foreign server :$n"
fi
grep -qi "authori" "$work/refused.log" || { cat "$work/refused.log" >&2; fail "the foreign server's refusal was not said"; }
echo "sent to :$n, a client of ours is refused: $(grep -i -m1 authori "$work/refused.log")"

mkdir "$work/stub"
printf '#!/bin/sh\necho "stub Xvfb: no screen for you" >&2\nexit 1\n' >"$work/stub/Xvfb"
chmod +x "$work/stub/Xvfb"
status=0
PATH=$work/stub:$PATH bash -c 'source "$1"; trap vorla_xvfb_stop EXIT; vorla_xvfb_start 64x64x24' sh \
  "$helper" 2>"$work/stub.log" || status=$?
[ "$status" -ne 0 ] || fail "a server that did not start was taken for started"
grep -q "stub Xvfb: no screen for you" "$work/stub.log" || { cat "$work/stub.log" >&2; fail "the server's own error was not said"; }
echo "a server that cannot start: status $status, and $(head -n1 "$work/stub.log")"

vorla_xvfb_stop
left=$(find "$work" -mindepth 1 -maxdepth 1 -name 'vorla-xvfb.*')
[ -z "$left" ] || fail "left behind: $left"
echo "PASSED: our own X server, beside a foreign one"
