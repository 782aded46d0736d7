#!/usr/bin/env bash
# The Debian package as an administrator and a user meet it: build it,
# install it with apt-get, run the installed monitor as an ordinary user
# under Xvfb (the first cycle pings 127.0.0.1 through the capability the
# package set, with ping sockets switched off), Exit saves in the user's
# configuration folder, "--autostart on" writes the entry, and purging
# leaves nothing behind.
#
# Changes the machine (packages, a user, a sysctl it restores): runs only
# with TALLY_PACKAGE_TEST=1 and as root; skips (77) otherwise.
# Arguments: [screen grabber] [picture to save of the bar]
set -euo pipefail
cd "$(dirname "$0")/../.."

if [[ ${TALLY_PACKAGE_TEST:-0} != 1 ]]; then
    echo "skipped: set TALLY_PACKAGE_TEST=1 to build, install and purge the package"
    exit 77
fi
if [[ $(id -u) -ne 0 ]]; then
    echo "skipped: needs root (apt-get, useradd, sysctl)"
    exit 77
fi

grabber=${1:-}
picture=${2:-}
user=tallypkgtest
home=/home/$user
saved_range=$(cat /proc/sys/net/ipv4/ping_group_range)

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

names=()
purge_installed() {
    for name in "${names[@]}"; do
        if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "ok installed"; then
            DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$name" >/dev/null || true
        fi
    done
}

cleanup() {
    sysctl -q -w net.ipv4.ping_group_range="$saved_range" || true
    purge_installed # after a failure
    if id "$user" >/dev/null 2>&1; then
        userdel -r -f "$user" >/dev/null 2>&1 || true
    fi
}
trap cleanup EXIT

echo "== building the packages"
scripts/package.sh
mapfile -t debs < <(ls build-package/packages/*.deb)
((${#debs[@]} > 0)) || fail "no package built"
for deb in "${debs[@]}"; do
    names+=("$(dpkg-deb -f "$deb" Package)")
    echo "-- $deb"
    dpkg-deb -f "$deb" Package Version Depends
done

echo "== installing"
purge_installed # an earlier copy of the same version would not be set up again
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${debs[@]/#/./}" >/dev/null
installed_files=$(dpkg -L "${names[@]}")
[[ -x /usr/bin/tallylamp ]] || fail "/usr/bin/tallylamp missing"
[[ -x /usr/libexec/tallylamp/remote-restart ]] || fail "remote-restart helper missing"
[[ -f /usr/share/tallylamp/skins/opus/vOK.bmp ]] || fail "shipped skin missing"
[[ -f /usr/share/tallylamp/help/index.html ]] || fail "help page missing"
[[ -f /usr/share/tallylamp/translations/tallylamp_de.qm ]] || fail "German translation missing"
getcap /usr/bin/tallylamp | grep -q cap_net_raw || fail "no cap_net_raw on /usr/bin/tallylamp"
# The gateway's service is installed, not enabled.
if compgen -G "/etc/systemd/system/*.wants/tallylamp-gateway*" >/dev/null; then
    fail "the gateway service was enabled by installing it"
fi
if [[ " ${names[*]} " == *" tallylamp-gateway "* ]]; then
    [[ -f /usr/lib/systemd/system/tallylamp-gateway.service ]] || fail "gateway unit missing"
    /usr/bin/tallylamp-gateway --config /usr/share/doc/tallylamp-gateway/gateway.conf.example \
        --check || fail "the installed gateway rejects its own example configuration"
fi

echo "== an ordinary user, ping sockets switched off"
if id "$user" >/dev/null 2>&1; then userdel -r "$user" >/dev/null 2>&1 || true; fi
useradd -m -s /bin/bash "$user"
sysctl -q -w net.ipv4.ping_group_range="1 0"
# Without the capability this user cannot ping at all: no ping socket...
if runuser -u "$user" -- python3 -c 'import socket; socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_ICMP)' 2>/dev/null; then
    fail "ping sockets still allowed; the capability would not be tested"
fi
config=$home/.config/tallylamp
runuser -u "$user" -- mkdir -p "$config"
printf '%s\r\n' "[Tally Lamp 2.20]" "Interval=3" "Skin=opus" "Orientation=1" \
    "ReleaseNotify=0,Tally Lamp v2.22" "Device=Loopback,127.0.0.1,Yes,None, ,No," \
    "Device=Second,127.0.0.2,Yes,None, ,No," "Device= , , , , ,," "Device=Third,127.0.0.3,Yes,None, ,No," \
    | runuser -u "$user" -- tee "$config/TallyLamp.ini" >/dev/null

grab=""
if [[ -n $grabber && -n $picture && -x $grabber ]]; then
    grab=/tmp/tallypkgtest-grab
    install -m 755 "$grabber" "$grab"
fi

echo "== running /usr/bin/tallylamp under Xvfb"
journal=$home/journal.txt
runuser -u "$user" -- env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin \
    TALLYLAMP_JOURNAL="$journal" TALLYLAMP_WEB_HOST=http://127.0.0.1:9 QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 320x320x24" bash -c '
        /usr/bin/tallylamp & program=$!
        for _ in $(seq 120); do
            [[ $(grep -cxE "TILE [013] OK" "$1" 2>/dev/null) == 3 ]] && break
            sleep 0.5
        done
        if [[ -n $2 ]]; then sleep 1; "$2" "$3"; fi
        kill -TERM "$program"
        wait "$program"; echo "exit $?" >>"$1"' _ "$journal" "$grab" "$home/bar.png" \
    || fail "the program under Xvfb failed"
cat "$journal"
for tile in 0 1 3; do
    grep -qx "TILE $tile OK" "$journal" || fail "device $tile (loopback) not marked OK"
done
grep -qx "exit 0" "$journal" || fail "the program did not end with exit code 0"
! grep -q "^BOX" "$journal" || fail "a message box was shown"
grep -q "TALLYLAMP: Started" "$journal" || fail "no start in the event log"

echo "== Exit saved in the user's folder"
[[ -f $config/TallyLamp.ini && -f $config/TallyLamp.220 ]] || fail "settings or backup missing"
grep -q "^Device=Loopback,127.0.0.1,Yes,None, ,No," "$config/TallyLamp.ini" || fail "device not saved"
grep -q "^Skin=opus" "$config/TallyLamp.ini" || fail "skin not saved"
[[ $(stat -c %U "$config/TallyLamp.ini") == "$user" ]] || fail "settings file not owned by the user"
# The bar was drawn from the shipped skin: the user has none of their own.
[[ -d $config/skins && -z $(ls -A "$config/skins") ]] || fail "user skins folder not empty"
if [[ -n $grab ]]; then
    mkdir -p "$(dirname "$picture")"
    cp "$home/bar.png" "$picture"
    echo "saved $picture"
fi

echo "== --autostart on"
entry=$home/.config/autostart/example.greyheron.TallyLamp.desktop
runuser -u "$user" -- env -i HOME="$home" /usr/bin/tallylamp --autostart on
grep -qx "Exec=/usr/bin/tallylamp" "$entry" || fail "autostart entry missing or wrong"
desktop-file-validate "$entry"

echo "== purging"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "${names[@]}" >/dev/null
left=()
while IFS= read -r path; do
    [[ -z $path || -d $path ]] && continue
    [[ -e $path ]] && left+=("$path")
done <<<"$installed_files"
for folder in /usr/libexec/tallylamp /usr/share/tallylamp /usr/share/doc/tallylamp \
    /usr/share/doc/tallylamp-gateway; do
    [[ -e $folder ]] && left+=("$folder")
done
((${#left[@]} == 0)) || fail "left after purge: ${left[*]}"
[[ ! -e /usr/bin/tallylamp ]] || fail "/usr/bin/tallylamp left"
echo "package test passed"
