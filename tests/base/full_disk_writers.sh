#!/bin/bash
# Every file writer of quillmark-cli on a full file system: a small tmpfs mounted in a private
# mount namespace, filled up before the writer runs. Each writer must fail with a non-zero exit,
# say why on standard error, leave an existing target byte-identical (the logo program: leave
# no Logo.bin at all) and leave no temporary file behind. With room, the same command succeeds.
# Also: an output that is its own input, or lies inside the folder it is made from, is refused.
#
# usage: full_disk_writers.sh QUILLMARK-CLI
# Needs `unshare --mount` (as root) or `unshare --mount --map-root-user`; without it the test
# fails: it never skips.
set -u
cli=$(readlink -f "${1:?usage: full_disk_writers.sh QUILLMARK-CLI}")

if [ -z "${QUILLMARK_FULL_DISK_NAMESPACE:-}" ]; then
    if [ "$(id -u)" -eq 0 ]; then ns=(unshare --mount); else ns=(unshare --mount --map-root-user); fi
    if ! "${ns[@]}" true; then
        echo "FAIL: cannot make a private mount namespace with '${ns[*]}'; this test needs one" >&2
        exit 1
    fi
    QUILLMARK_FULL_DISK_NAMESPACE=1 exec "${ns[@]}" /bin/bash "$0" "$@"
fi

# Inside the namespace: mounts made here vanish with it.
work=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-full-disk.XXXXXX")
disk=$work/disk
mkdir -p "$disk" "$work/in/src" "$work/in/tree"
cleanup() {
    umount "$disk" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
pass() { passed=$((passed + 1)); printf 'PASS  %-11s %s\n' "$1" "$2"; }
fail() { failed=$((failed + 1)); printf 'FAIL  %-11s %s: %s\n' "$1" "$2" "$3"; }

# Inputs live outside the small file system.
head -c 30000 /dev/urandom >"$work/in/src/data.bin"
head -c 30000 /dev/urandom >"$work/in/boot.bin"
head -c 30000 /dev/urandom >"$work/in/logo.bmp"
qr_text=$(printf 'QM%.0s0123456789' $(seq 150))   # 1800 characters: a picture of about 10 KB

# target_of WRITER: the file the writer replaces, on the small file system.
target_of() {
    case $1 in
    xls-append) echo "$disk/Data.xls" ;;
    qr) echo "$disk/cloud.png" ;;
    cramfs) echo "$disk/logo.cramfs" ;;
    bootimage) echo "$disk/logo.img" ;;
    zipdir) echo "$disk/Logo.zip" ;;
    logo) echo "$disk/work/Logo.bin" ;;
    esac
}

# run_writer WRITER: runs it on its target; standard error goes to $work/err.
run_writer() {
    local target
    target=$(target_of "$1")
    case $1 in
    xls-append) "$cli" xls-append "$target" 127.0.0.5 34567 00:11:22:33:44:55 CLOUD2 V2.0 2024-02-02 ;;
    qr) "$cli" qr "$qr_text" --png "$target" --scale 4 ;;
    cramfs) "$cli" cramfs "$work/in/src" "$target" ;;
    bootimage) "$cli" bootimage "$work/in/boot.bin" "$target" 0x34770000 0x34780000 ;;
    zipdir) "$cli" zipdir "$work/in/src" "$target" ;;
    logo) "$cli" logo "$work/in/logo.bmp" --work-dir "$disk/work" ;;
    esac >/dev/null 2>"$work/err"
}

# An existing target that a failed write must leave as it is (a workbook the writer can read).
make_existing_target() {
    local target
    target=$(target_of "$1")
    mkdir -p "$(dirname "$target")"
    if [ "$1" = xls-append ]; then
        "$cli" xls-append "$target" 127.0.0.4 34567 00:11:22:33:44:44 CLOUD1 V1.0 2024-01-01 >/dev/null
    else
        printf 'an earlier %s\n' "$1" >"$target"
    fi
}

mount_disk() { mount -t tmpfs -o size=1m,mode=0755 quillmark-full-disk "$disk"; }

# fill_disk PAGES: fills the file system, then frees PAGES pages of 4096 bytes again.
fill_disk() {
    dd if=/dev/zero of="$disk/.filler" bs=4096 2>/dev/null
    [ "$1" -gt 0 ] && truncate -s "-$(($1 * 4096))" "$disk/.filler"
    return 0
}

# Temporary files of the writers are named .<target>.XXXXXX beside the target.
leftovers() { find "$disk" -name '.*.??????' ! -name .filler; }

if ! mount_disk; then
    fail setup "tmpfs" "cannot mount a tmpfs in the private namespace"
    echo "$passed passed, $failed failed"
    exit 1
fi
umount "$disk"

# case_row WRITER CASE FREE-PAGES EXPECTED-REASON (a pattern; empty: the write succeeds)
case_row() {
    local writer=$1 name=$2 pages=$3 reason=$4 target before after rc
    target=$(target_of "$writer")
    mount_disk
    make_existing_target "$writer"
    before=$(sha256sum <"$target")
    [ "$pages" != room ] && fill_disk "$pages"
    run_writer "$writer"
    rc=$?
    after=$( [ -e "$target" ] && sha256sum <"$target" || echo missing)
    local problem=""
    if [ -z "$reason" ]; then
        [ $rc -eq 0 ] || problem="exit $rc: $(head -c 300 "$work/err")"
        [ -z "$problem" ] && [ "$after" = "$before" ] && problem="the target was not replaced"
    else
        if [ $rc -eq 0 ] || [ $rc -ge 128 ]; then
            problem="exit $rc (expected a plain failure)"
        elif ! grep -Eq "$reason" "$work/err"; then
            problem="standard error does not say why: $(head -c 300 "$work/err")"
        elif [ "$writer" = logo ] && [ "$after" != missing ]; then
            problem="a failed build left a Logo.bin"
        elif [ "$writer" != logo ] && [ "$after" != "$before" ]; then
            problem="the existing target changed"
        fi
    fi
    [ -z "$problem" ] && [ -n "$(leftovers)" ] && problem="temporary files left: $(leftovers | tr '\n' ' ')"
    if [ -z "$problem" ]; then pass "$writer" "$name"; else fail "$writer" "$name" "$problem"; fi
    umount "$disk"
}

full='No space left on device'
for writer in xls-append qr cramfs bootimage zipdir logo; do
    case_row "$writer" "with room: replaces the target" room ""
    # A full disk stops the logo build at its lock file, which cannot say more than that.
    [ "$writer" = logo ] && reason="$full|disk full" || reason=$full
    case_row "$writer" "disk full: fails, target kept" 0 "$reason"
    case_row "$writer" "room for a part: fails, target kept" 1 "$full"
done

# The logo build with room for its working files but not for Logo.bin: measured by one build.
mount_disk
mkdir -p "$disk/work"
"$cli" logo "$work/in/logo.bmp" --work-dir "$disk/work" >/dev/null 2>&1
program_pages=$(( ($(stat -c %s "$disk/work/Logo.bin") + 4095) / 4096 ))
rm -f "$disk/work/Logo.bin"
fill_disk $((program_pages - 1))
run_writer logo
rc=$?
if [ $rc -eq 0 ] || [ $rc -ge 128 ]; then
    fail logo "no room for Logo.bin" "exit $rc"
elif ! grep -q "Logo.bin: $full" "$work/err"; then
    fail logo "no room for Logo.bin" "standard error does not say why: $(head -c 300 "$work/err")"
elif [ -e "$disk/work/Logo.bin" ] || [ -n "$(leftovers)" ]; then
    fail logo "no room for Logo.bin" "a program or a temporary file was left"
else
    pass logo "no room for Logo.bin: fails, no program"
fi
umount "$disk"

# refused_row WRITER CASE EXPECTED-REASON COMMAND...: refused before anything is written.
refused_row() {
    local writer=$1 name=$2 reason=$3 before after rc
    shift 3
    before=$(cd "$work/in" && find . -type f -exec sha256sum {} + | sort)
    "$cli" "$@" >/dev/null 2>"$work/err"
    rc=$?
    after=$(cd "$work/in" && find . -type f -exec sha256sum {} + | sort)
    if [ $rc -eq 0 ] || [ $rc -ge 128 ]; then
        fail "$writer" "$name" "exit $rc (expected a refusal)"
    elif ! grep -q "$reason" "$work/err"; then
        fail "$writer" "$name" "standard error does not say why: $(head -c 300 "$work/err")"
    elif [ "$before" != "$after" ]; then
        fail "$writer" "$name" "files changed"
    else
        pass "$writer" "$name"
    fi
}

in=$work/in
echo keep >"$in/tree/keep.txt"
refused_row bootimage "input = output" "the output is the input" bootimage "$in/boot.bin" "$in/boot.bin" 0 0
refused_row bootimage "missing input keeps the output" "No such file" bootimage "$in/none.bin" "$in/boot.bin" 0 0
refused_row zipdir "archive inside its folder" "inside the folder it packs" zipdir "$in/tree" "$in/tree/self.zip"
refused_row cramfs "image inside its folder" "inside the folder it is made from" cramfs "$in/tree" "$in/tree/keep.txt"
refused_row cramfs "missing folder keeps the image" "No such file" cramfs "$in/none" "$in/boot.bin"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
