# Sourced by the tests that run in a network namespace of their own (nothing they send reaches
# the machine's real interfaces).
#   enter_netns fail|skip ARGS...  re-runs the calling script with ARGS in a new network
#                                  namespace; when none can be made here, fails (exit 1) or
#                                  skips (exit 77)
#   new_namespace                  starts a further namespace, held by a sleeping process whose
#                                  id goes to $made (enter it with nsenter --net=/proc/$made/ns/net);
#                                  fails when none appears in 4 s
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

fail=0
check() {
  if [ "$2" = 0 ]; then echo "ok   - $1"; else echo "FAIL - $1"; fail=1; fi
}
