#!/usr/bin/env bash
# quillmark-cli with ONVIF devices (onvif://HOST[:PORT][/PATH]) against devicesim, beside devices
# of our own protocol, inside a network namespace this script creates (loopback 127.33.0.0/16,
# the kernel's echo replies off, so planned addresses probe silent): config set and get, bad
# values refused before anything is written, log-in failures, search --onvif --user, an address
# plan over a mixed fleet matched by MAC, reboot and reset --hard, and an upgrade whose uploads
# the simulator receives byte for byte. Exits 77 (skipped) when a namespace cannot be made.
#   usage: onvif_cli_netns.sh QUILLMARK_CLI DEVICESIM
set -uo pipefail
cli=$(realpath "$1")
sim=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/netns.sh"
enter_netns skip "$@"
work=$(mktemp -d)
sim_pid=
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
ip link set lo up
sysctl -qw net.ipv4.icmp_echo_ignore_all=1

export QUILLMARK_PASSWORD='S1te-Pw'
export QUILLMARK_KNOWNDEVICESFILE="$work/known-devices"
export QUILLMARK_ONVIFDESTINATION=127.33.0.1:3702
unset QT_LOGGING_RULES

# Two devices of ours (each also with an ONVIF face: they stay rows of ours) and three ONVIF-only
# ones: plain HTTP, an https twin, HTTP Digest.
cat >fleet.json <<'JSON'
{ "search": "127.33.0.1:0", "discovery": "127.33.0.1:3702", "onvif": true, "password": "S1te-Pw",
  "searchSpreadMs": 0,
  "defaults": { "httpPort": 8080, "rebootMs": 300, "burnMs": 300, "statusLingerMs": 100,
                "users": [ { "name": "admin", "password": "S1te-Pw" }, { "name": "viewer", "password": "S1te-Pw" } ] },
  "devices": [
    { "address": "127.33.1.10" },
    { "address": "127.33.1.11" },
    { "address": "127.33.1.50", "onvif": { "only": true }, "mac": "00:12:34:77:00:50", "version": "V1.0.ONVIF" },
    { "address": "127.33.1.51", "onvif": { "only": true, "httpsPort": 8443 }, "mac": "00:12:34:77:00:51" },
    { "address": "127.33.1.52", "onvif": { "only": true, "httpDigest": true }, "mac": "00:12:34:77:00:52" }
  ] }
JSON
"$sim" --fleet fleet.json --log sim.log >ready 2>&1 & sim_pid=$!
for _ in $(seq 200); do grep -q 'devicesim ready' ready && break; sleep 0.05; done
port=$(sed -n 's/.*search 127.33.0.1:\([0-9]*\),.*/\1/p' ready)
[ -n "$port" ] || { cat >&2 ready; exit 1; }
search=(--target "127.33.0.1:$port" --wait 600)
json() { /usr/bin/python3 -c "import json,sys; d=json.load(open('$1')); sys.exit(0 if ($2) else 1)"; }

# ---- config: set dns then get dns reads them back; a second set writes nothing ----
"$cli" config onvif://127.33.1.50:8080 set dns 9.9.9.9 1.0.0.1 >out 2>err; rc=$?
"$cli" config onvif://127.33.1.50:8080 get dns >dns 2>>err; rc2=$?
"$cli" --json config onvif://127.33.1.50:8080 set dns 9.9.9.9 1.0.0.1 >again.json 2>>err; rc3=$?
check "config set dns 9.9.9.9 1.0.0.1, then get dns reads them back" \
  "$([ $rc = 0 ] && [ $rc2 = 0 ] && grep -qx saved out && grep -qx dns1=9.9.9.9 dns && grep -qx dns2=1.0.0.1 dns \
     && echo 0 || { cat >&2 out dns err; echo 1; })"
check "a second set of the same servers writes nothing (JSON: changed false)" \
  "$([ $rc3 = 0 ] && json again.json "d['changed'] is False and d['written'] == [] and d['device']['mac'] == '00:12:34:77:00:50' and d['login']['ok']" \
     && [ "$(grep -c '127.33.1.50 ONVIF SetDNS user' sim.log)" = 1 ] && echo 0 || { cat >&2 again.json; echo 1; })"
check "plain HTTP is said on standard error, once per device and run" \
  "$([ "$(grep -c 'plain HTTP' err)" = 2 ] && json again.json "len([w for w in d['warnings'] if 'plain HTTP' in w]) == 1" && echo 0 || { cat >&2 err; echo 1; })"

# ---- ntp, hostname and time, over https and HTTP Digest ----
"$cli" config onvif://127.33.1.51:8080 set ntp ntp.example.org 127.33.0.123 >out 2>err \
  && "$cli" config onvif://127.33.1.51:8080 get ntp >ntp 2>>err; rc=$?
check "ntp over https: set, then read back" \
  "$([ $rc = 0 ] && grep -qx 'servers=ntp.example.org,127.33.0.123' ntp && ! grep -q 'plain HTTP' err && echo 0 || { cat >&2 out ntp err; echo 1; })"
"$cli" config onvif://127.33.1.52:8080 set hostname Cam-Dock-2 >out 2>err \
  && "$cli" --json config onvif://127.33.1.52:8080 get hostname >host.json 2>>err; rc=$?
check "hostname over HTTP Digest: set, then read back" \
  "$([ $rc = 0 ] && json host.json "d['hostname']['name'] == 'Cam-Dock-2'" && echo 0 || { cat >&2 out host.json err; echo 1; })"
"$cli" config onvif://127.33.1.52:8080 set time now >out 2>err \
  && "$cli" --json config onvif://127.33.1.52:8080 get time >time.json 2>>err; rc=$?
check "set time now puts this machine's clock on the device" \
  "$([ $rc = 0 ] && json time.json "abs(d['time']['offsetMs']) < 5000 and d['time']['ntp'] is False" && echo 0 || { cat >&2 out time.json err; echo 1; })"
"$cli" --json config onvif://127.33.1.51:8080 get streams >streams.json 2>err; rc=$?
check "get streams lists every profile's RTSP address" \
  "$([ $rc = 0 ] && json streams.json "[s['uri'] for s in d['streams']] == ['rtsp://127.33.1.51:554/profile_1', 'rtsp://127.33.1.51:554/profile_2']" \
     && echo 0 || { cat >&2 streams.json err; echo 1; })"

# ---- bad input: nothing reaches the device; the device's refusals and wrong passwords ----
before=$(grep -c ' ONVIF ' sim.log)
bad=0
for words in "onvif://127.33.1.50:99999 get dns" "onvif://host.example:8080 get dns" "onvif://127.33.1.50:8080?x=1 get dns" \
             "onvif://127.33.1.50:8080 set dns 9.9.9.999" "onvif://127.33.1.50:8080 set dns 1.1.1.1 2.2.2.2 3.3.3.3" \
             "onvif://127.33.1.50:8080 set hostname -bad-" "onvif://127.33.1.50:8080 set time yesterday" \
             "onvif://127.33.1.50:8080 set wifi enable=1" "onvif://127.33.1.50:8080 set network x"; do
  # shellcheck disable=SC2086
  "$cli" config $words >out 2>err; rc=$?
  [ $rc = 2 ] && grep -q . err || { echo "  config $words: exit $rc"; cat err; bad=1; }
done
check "malformed addresses and values are refused (exit 2) and nothing is sent" \
  "$([ $bad = 0 ] && [ "$(grep -c ' ONVIF ' sim.log)" = "$before" ] && echo 0 || echo 1)"
"$cli" config onvif://127.33.1.50:8080 --user viewer set hostname Lobby >out 2>err; rc=$?
check "a device's refusal (a user who may not change it) names the reason, exit 1" \
  "$([ $rc = 1 ] && grep -q 'SetHostname needs an administrator' err && echo 0 || { cat >&2 out err; echo 1; })"
QUILLMARK_PASSWORD=wrong "$cli" --json login onvif://127.33.1.52:8080 admin >login.json 2>err; rc=$?
check "a wrong password over HTTP Digest: Password is error, exit 1" \
  "$([ $rc = 1 ] && json login.json "d['login'] == {'ok': False, 'text': 'Password is error', 'code': -11301}" \
     && echo 0 || { cat >&2 login.json err; echo 1; })"

# ---- search --onvif --user: MAC and version of the ONVIF-only rows ----
"$cli" --json search "${search[@]}" --onvif --user admin >search.json 2>err; rc=$?
check "search --onvif --user fills MAC and version of the devices only ONVIF answered" \
  "$([ $rc = 0 ] && json search.json "[(x['address'], x['mac']) for x in d['devices'] if not x['native']] == [('127.33.1.50', '00:12:34:77:00:50'), ('127.33.1.51', '00:12:34:77:00:51'), ('127.33.1.52', '00:12:34:77:00:52')] and d['devices'][2]['version'] == 'V1.0.ONVIF' and len(d['devices']) == 5" \
     && echo 0 || { cat >&2 search.json err; echo 1; })"
QUILLMARK_PASSWORD=wrong "$cli" search "${search[@]}" --onvif --user admin >search.txt 2>err; rc=$?
check "with a wrong password the rows stay without MAC, and each device says why" \
  "$([ $rc = 0 ] && [ "$(grep -c 'Password is error' err)" = 3 ] && [ "$(awk -F'\t' '$8 == "ONVIF" && $4 == ""' search.txt | wc -l)" = 3 ] \
     && echo 0 || { cat >&2 search.txt err; echo 1; })"

# ---- an address plan over the mixed fleet, matched by MAC ----
printf '%s\r\n' 'MAC,IP,Mask,Gateway' '00:12:34:56:00:00,127.33.2.10,255.255.0.0,127.33.0.254' \
  '00:12:34:77:00:50,127.33.2.50,255.255.0.0,127.33.0.254' '00:12:34:56:00:01,127.33.2.11,255.255.0.0,127.33.0.254' \
  '00:12:34:77:00:51,127.33.2.51,255.255.0.0,127.33.0.254' >plan.csv
"$cli" apply-plan plan.csv "${search[@]}" >out 2>err; rc=$?
check "without --onvif the ONVIF devices of the plan are not found, and nothing is written" \
  "$([ $rc = 1 ] && grep -q '00:12:34:77:00:50.*not found' err && ! grep -q 'ONVIF SetNetworkInterfaces' sim.log \
     && echo 0 || { cat >&2 out err; echo 1; })"
"$cli" --json apply-plan plan.csv --onvif --probe-timeout 200 "${search[@]}" >plan.json 2>err; rc=$?
check "apply-plan --onvif re-addresses ours and the ONVIF devices in one run, each verified at its planned address" \
  "$([ $rc = 0 ] && json plan.json "d['written'] and sorted((x['mac'], x['address'], x['verify']) for x in d['devices']) == [('00:12:34:56:00:00', '127.33.2.10', 'answers'), ('00:12:34:56:00:01', '127.33.2.11', 'answers'), ('00:12:34:77:00:50', '127.33.2.50', 'answers'), ('00:12:34:77:00:51', '127.33.2.51', 'answers')]" \
     && echo 0 || { cat >&2 plan.json err; echo 1; })"
"$cli" --json config onvif://127.33.2.50:8080 get network >net.json 2>err; rc=$?
check "the moved ONVIF device answers at its new address with the planned mask and gateway" \
  "$([ $rc = 0 ] && json net.json "d['network']['address'] == '127.33.2.50' and d['network']['mask'] == '255.255.0.0' and d['network']['gateway'] == '127.33.0.254'" \
     && echo 0 || { cat >&2 net.json err; echo 1; })"

# ---- upgrade: ONVIF devices and one of ours side by side; the uploads arrive byte for byte ----
/usr/bin/python3 -c "import sys; sys.path.insert(0, '$here/../support'); import programs; programs.write_program('prog.bin', version='V8.8.R08', size=300 * 1024)"
digest=$(sha256sum prog.bin | cut -d' ' -f1)
size=$(stat -c %s prog.bin)
"$cli" upgrade prog.bin onvif://127.33.2.50:8080 onvif://127.33.1.52:8080 127.33.2.10 >out 2>err; rc=$?
check "upgrade FILE onvif://... onvif://... ADDR: every device upgraded, exit 0" \
  "$([ $rc = 0 ] && [ "$(grep -c 'Upgrade Success$' out)" = 3 ] && echo 0 || { cat >&2 out err; echo 1; })"
check "each ONVIF device received the file byte for byte (its SHA-256 in the simulator's log)" \
  "$([ "$(grep -c "ONVIF firmware upload of $size bytes sha256=$digest -> 200" sim.log)" = 2 ] && echo 0 || { grep 'firmware upload' sim.log >&2; echo 1; })"
"$cli" --json config onvif://127.33.1.52:8080 get info >info.json 2>err
check "the upgraded device reports the program's version" \
  "$(json info.json "d['info']['firmwareVersion'] == 'V8.8.R08'" && echo 0 || { cat >&2 info.json; echo 1; })"
printf '\xff\xd8\xff\xe0' >logo.jpg
"$cli" upgrade logo.jpg onvif://127.33.1.51:8080 >out 2>err; rc=$?
check "a picture (a logo program) is refused for an ONVIF device, exit 1" \
  "$([ $rc = 1 ] && grep -q "Logo programs are for devices of Quillmark's own protocol" out && echo 0 || { cat >&2 out err; echo 1; })"

# ---- reboot and reset --hard ----
"$cli" reboot onvif://127.33.1.52:8080 admin >out 2>err; rc=$?
check "reboot onvif://... USER restarts the device" \
  "$([ $rc = 0 ] && grep -qx 'Reboot Success' out && grep -q '127.33.1.52 ONVIF SystemReboot' sim.log && echo 0 || { cat >&2 out err; echo 1; })"
sleep 0.5
"$cli" reset onvif://127.33.2.51:8080 admin --hard >out 2>err; rc=$?
check "reset onvif://... USER --hard" \
  "$([ $rc = 0 ] && grep -qx 'Reset Config Success' out && grep -q 'ONVIF SetSystemFactoryDefault' sim.log && echo 0 || { cat >&2 out err; echo 1; })"
"$cli" reset onvif://127.33.1.50:8080 admin extra >out 2>err; rc=$?
check "a word too many is a usage error that does not echo it" \
  "$([ $rc = 2 ] && ! grep -q extra err && echo 0 || { cat >&2 err; echo 1; })"

check "no password reached the simulator's log" "$(grep -q 'S1te-Pw' sim.log && echo 1 || echo 0)"
exit $fail
