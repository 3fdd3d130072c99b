# Sourced by the tests that run in a network namespace of their own (nothing they send reaches
# the machine's real interfaces).
#   enter_netns fail|skip ARGS...  re-runs the calling script with ARGS in a new network
#                                  namespace; when none can be made here, fails (exit 1) or
#                                  skips (exit 77)
#   new_namespace                  starts a further namespace, held by a sleeping process whose
#                                  id goes to $made (enter it with nsenter --net=/proc/$made/ns/net);
#                                  fails when none appears in 4 s
#   cameras_namespace HERE THERE LOCAL
#                                  a further namespace (held by $cameras_pid, entered with
#                                  nsenter --net=$cameras) reached over a veth pair: HERE/24 on
#                                  "cams" here, THERE/24 on "lan" there, multicast routed to it, and
#                                  the range LOCAL local there (for simulated devices)
#   wait_ready FILE [PATTERN [SECONDS]]
#                                  waits until FILE exists or, with PATTERN, holds a line matching
#                                  it (grep): a peer's ready line, a helper's ready file, a log
#                                  line; polls every 50 ms, fails after SECONDS (10)
#   check DESCRIPTION STATUS       prints one result; a non-zero STATUS sets fail=1

enter_netns() {
  local unavailable=$1
  shift
  [ "${QM_IN_NETNS:-}" = 1 ] && return 0
  if [ "$unavailable" = skip ]; then
    unshare --net true 2>/dev/null || { echo "SKIP: cannot create a network namespace"; exit 77; }
  elif ! unshare --net true; then
    echo "FAIL: cannot create a network namespace (this test needs root or user namespaces)" >&2
    exit 1
  fi
  QM_IN_NETNS=1 exec unshare --net bash "$0" "$@"
}

new_namespace() {
  unshare --net sleep 600 >/dev/null 2>&1 & made=$!
  local mine; mine=$(readlink /proc/self/ns/net)
  for _ in $(seq 200); do
    [ "$(readlink "/proc/$made/ns/net" 2>/dev/null)" != "$mine" ] && return 0
    sleep 0.02
  done
  return 1
}

cameras_namespace() {
  new_namespace || return 1
  cameras_pid=$made
  cameras="/proc/$cameras_pid/ns/net"
  ip link set lo up &&
  ip link add cams type veth peer name lan netns "$cameras_pid" &&
  ip addr add "$1/24" dev cams && ip link set cams up &&
  ip route add 224.0.0.0/4 dev cams &&
  nsenter --net="$cameras" ip link set lo up &&
  nsenter --net="$cameras" ip addr add "$2/24" dev lan &&
  nsenter --net="$cameras" ip link set lan up &&
  nsenter --net="$cameras" ip route add local "$3" dev lo
}

wait_ready() {
  local file=$1 pattern=${2:-} seconds=${3:-10} tries
  for ((tries = seconds * 20; tries > 0; tries--)); do
    if [ -z "$pattern" ]; then [ -e "$file" ] && return 0
    else grep -q -- "$pattern" "$file" 2>/dev/null && return 0
    fi
    sleep 0.05
  done
  return 1
}

fail=0
check() {
  if [ "$2" = 0 ]; then echo "ok   - $1"; else echo "FAIL - $1"; fail=1; fi
}

# A scratch folder, $work, removed when the script exits, after every process whose pid the script
# added to $pids is stopped; die MESSAGE ends the script as a failure.
scratch_folder() {
  work=$(mktemp -d)
  pids=
  trap 'for p in $pids; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"' EXIT
}
die() { echo "FAIL: $*" >&2; exit 1; }
