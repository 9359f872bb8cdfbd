# shellcheck shell=bash
# An X server of our own for what draws, sourced by ./vorla and the package
# check (bash). Clients of a display number try its abstract socket first,
# and that one is shared by every root, container and build in the network
# namespace, whatever their /tmp: so the number must be free everywhere, and
# the server holds that socket, so that no other server can take the number
# while it runs. A cookie of its own (as xvfb-run makes) means that a client
# sent to another server is refused, loudly, unless that server lets anyone in.
#
#   vorla_xvfb_start <screen>   start one: exports DISPLAY and XAUTHORITY;
#                               on failure says why, with the server's output
#   vorla_xvfb_stop             stop it and remove its private folder (call
#                               it from the EXIT trap)

vorla_xvfb_pid=""
vorla_xvfb_dir=""

# vorla_xvfb_free_number [first]: the first display number from 'first' (99)
# with no lock file, no socket file and no socket of that name, file or
# abstract, in the network namespace (/proc/net/unix lists them all).
vorla_xvfb_free_number() {
  local n used
  used=$(awk 'NR > 1 && $NF ~ /X11-unix\/X[0-9]+$/ { sub(/.*\/X/, "", $NF); print $NF }' /proc/net/unix)
  for ((n = ${1:-99}; n < 1000; n++)); do
    if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || grep -qx "$n" <<<"$used"; then
      continue
    fi
    echo "$n"
    return 0
  done
  return 1
}

vorla_xvfb_start() {
  local screen=$1 n=98 ready=""
  vorla_xvfb_dir=$(mktemp -d "${TMPDIR:-/tmp}/vorla-xvfb.XXXXXX")
  export XAUTHORITY=$vorla_xvfb_dir/Xauthority
  : >"$XAUTHORITY"
  # Another server may take the number between the look and the start; the
  # start then fails on the socket, and the next free number is tried.
  for _ in 1 2 3; do
    if ! n=$(vorla_xvfb_free_number $((n + 1))); then
      echo "no free X display number below 1000 on this machine" >&2
      return 1
    fi
    xauth -q -f "$XAUTHORITY" add ":$n" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
    mkfifo "$vorla_xvfb_dir/ready"
    Xvfb ":$n" -displayfd 3 -auth "$XAUTHORITY" -screen 0 "$screen" -nolisten tcp \
      3>"$vorla_xvfb_dir/ready" >"$vorla_xvfb_dir/log" 2>&1 &
    vorla_xvfb_pid=$!
    # The server writes its number there once it accepts clients; a server
    # that dies closes it unwritten.
    read -r -t 60 ready <"$vorla_xvfb_dir/ready" || kill "$vorla_xvfb_pid" 2>/dev/null || true
    rm -f "$vorla_xvfb_dir/ready"
    if [ "$ready" = "$n" ]; then
      export DISPLAY=":$n"
      return 0
    fi
    wait "$vorla_xvfb_pid" 2>/dev/null || true
    vorla_xvfb_pid=""
  done
  echo "Xvfb did not start on display :$n; it said:" >&2
  sed 's/^/  /' "$vorla_xvfb_dir/log" >&2
  return 1
}

vorla_xvfb_stop() {
  if [ -n "$vorla_xvfb_pid" ]; then
    kill "$vorla_xvfb_pid" 2>/dev/null || true
    wait "$vorla_xvfb_pid" 2>/dev/null || true
    vorla_xvfb_pid=""
  fi
  if [ -n "$vorla_xvfb_dir" ]; then
    rm -rf "$vorla_xvfb_dir"
    vorla_xvfb_dir=""
  fi
}
