#!/usr/bin/env bash
# The Debian package as an administrator and a user meet it: build it,
# install it with apt-get, find no file capability on any program that
# links Qt, see the gateway package reload systemd, restart a running
# gateway on upgrade and stop it on removal, run the installed monitor as an
# ordinary user under Xvfb (the first cycle pings 127.0.0.1 on ping sockets,
# with the group range Debian's systemd sets), Exit saves in the user's
# configuration folder, "--autostart on" writes the entry, and purging
# leaves nothing behind.
#
# The maintainer scripts meet stand-ins for systemctl and deb-systemd-invoke
# that note each call (systemd need not run here), with /run/systemd/system
# made for the time of the test when it is missing.
#
# Changes the machine (packages, a user, a sysctl, /run/systemd/system; all
# restored): runs only with TALLY_PACKAGE_TEST=1 and as root; skips (77)
# otherwise.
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
stubs=$(mktemp -d /tmp/tallypkgtest-stubs.XXXXXX)
calls=$stubs/calls
made_systemd_folder=""
enable_link=/etc/systemd/system/multi-user.target.wants/tallylamp-gateway.service
made_enable_link=""

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

names=()
purge_installed() {
    for name in "${names[@]}"; do
        # Installed, or removed with its configuration kept.
        if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -qE "ok (installed|config-files)"; then
            DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$name" >/dev/null || true
        fi
    done
}

cleanup() {
    sysctl -q -w net.ipv4.ping_group_range="$saved_range" || true
    rm -f /tmp/tallypkgtest-xvfb-display
    purge_installed # after a failure
    if [[ -n $made_enable_link && -L $enable_link ]]; then rm -f "$enable_link"; fi
    if [[ -n $made_systemd_folder ]]; then rmdir /run/systemd/system 2>/dev/null || true; fi
    rm -rf "$stubs"
    if id "$user" >/dev/null 2>&1; then
        userdel -r -f "$user" >/dev/null 2>&1 || true
    fi
}
trap cleanup EXIT

# Stand-ins that note how the maintainer scripts call them.
for tool in systemctl deb-systemd-invoke; do
    printf '#!/bin/sh
echo "%s $*" >>"%s"
exit 0
' "$tool" "$calls" >"$stubs/$tool"
    chmod 755 "$stubs/$tool"
done
if [[ ! -d /run/systemd/system ]]; then
    mkdir -p /run/systemd/system
    made_systemd_folder=yes
fi
# apt-get sets the PATH of the maintainer scripts from DPkg::Path.
apt_get() {
    : >"$calls"
    DEBIAN_FRONTEND=noninteractive apt-get -y -q \
        -o DPkg::Path="$stubs:/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin" "$@" >/dev/null
}
called() { grep -qxF "$1" "$calls"; }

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
apt_get install "${debs[@]/#/./}"
installed_files=$(dpkg -L "${names[@]}")
[[ -x /usr/bin/tallylamp ]] || fail "/usr/bin/tallylamp missing"
[[ -x /usr/libexec/tallylamp/remote-restart ]] || fail "remote-restart helper missing"
[[ -f /usr/share/tallylamp/skins/opus/vOK.bmp ]] || fail "shipped skin missing"
[[ -f /usr/share/tallylamp/help/index.html ]] || fail "help page missing"

echo "== modules loaded on first use: installed, their libraries present, not linked by the program"
for module in sound skins print; do
    path=$(dpkg -L tallylamp | grep "/tallylamp/tallylamp-$module\.so$") || fail "tallylamp-$module.so not installed"
    [[ -f $path ]] || fail "$path missing"
    ! ldd "$path" | grep -q 'not found' || fail "$path lacks libraries: $(ldd "$path" | grep 'not found')"
done
! readelf -d /usr/bin/tallylamp | grep -Eq 'NEEDED.*\[(libQt6Multimedia|libQt6PrintSupport|libzip)' ||
    fail "/usr/bin/tallylamp links a library its modules should hold"

echo "== no file capability on a program that links Qt"
qt_programs=()
while IFS= read -r path; do
    [[ -f $path && ! -L $path && $(head -c 4 "$path" | od -An -tx1 | tr -d ' ') == 7f454c46 ]] || continue
    if readelf -d "$path" 2>/dev/null | grep -q 'NEEDED.*\[libQt6'; then qt_programs+=("$path"); fi
done <<<"$installed_files"
echo "programs that link Qt: ${qt_programs[*]}"
[[ " ${qt_programs[*]} " == *" /usr/bin/tallylamp "* ]] || fail "/usr/bin/tallylamp not seen as a Qt program"
for program in "${qt_programs[@]}"; do
    [[ -z $(getcap "$program") ]] || fail "file capability on $program: $(getcap "$program")"
done
[[ -f /usr/share/tallylamp/translations/tallylamp_de.qm ]] || fail "German translation missing"
# The gateway's service is installed, not enabled.
if compgen -G "/etc/systemd/system/*.wants/tallylamp-gateway*" >/dev/null; then
    fail "the gateway service was enabled by installing it"
fi
gateway_deb=""
for deb in "${debs[@]}"; do
    if [[ $(dpkg-deb -f "$deb" Package) == tallylamp-gateway ]]; then gateway_deb=$deb; fi
done
if [[ -n $gateway_deb ]]; then
    [[ -f /usr/lib/systemd/system/tallylamp-gateway.service ]] || fail "gateway unit missing"
    # Minimal systems drop /usr/share/doc: the example is kept beside it too.
    for example in /usr/share/tallylamp-gateway/gateway.conf.example \
        /usr/share/doc/tallylamp-gateway/gateway.conf.example; do
        /usr/bin/tallylamp-gateway --config "$example" --check >/dev/null ||
            fail "the installed gateway rejects its example configuration $example"
    done

    echo "== the gateway's service across install, upgrade and removal"
    # The install above: systemd learns of the unit; nothing is started.
    called "systemctl --system daemon-reload" || fail "install did not reload systemd: $(cat "$calls")"
    if grep -q "deb-systemd-invoke\|start" "$calls"; then
        fail "install started the gateway: $(cat "$calls")"
    fi
    apt_get install --reinstall "./$gateway_deb" # an upgrade to the same version
    called "systemctl --system daemon-reload" || fail "upgrade did not reload systemd: $(cat "$calls")"
    called "deb-systemd-invoke try-restart tallylamp-gateway.service" ||
        fail "upgrade did not restart a running gateway: $(cat "$calls")"
fi

echo "== an ordinary user, ping sockets for every group as Debian's systemd allows"
if id "$user" >/dev/null 2>&1; then userdel -r "$user" >/dev/null 2>&1 || true; fi
useradd -m -s /bin/bash "$user"
sysctl -q -w net.ipv4.ping_group_range="0 2147483647"
# This user has no raw sockets, so the program can only ping on ping sockets.
if runuser -u "$user" -- python3 -c 'import socket; socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)' 2>/dev/null; then
    fail "the user may open raw sockets; ping sockets would not be tested"
fi
config=$home/.config/tallylamp
runuser -u "$user" -- mkdir -p "$config"
printf '%s\r\n' "[Tally Lamp 2.20]" "Interval=3" "Skin=opus" "Orientation=1" \
    "ReleaseNotify=0,Tally Lamp v2.22" "Device=Loopback,127.0.0.1,Yes,None, ,No," \
    "Device=Second,127.0.0.2,Yes,None, ,No," "Device= , , , , ,," "Device=Third,127.0.0.3,Yes,None, ,No," \
    | runuser -u "$user" -- tee "$config/TallyLamp.ini" >/dev/null

# The user runs the display helper from a copy it can read.
xdisplay=/tmp/tallypkgtest-xvfb-display
install -m 755 scripts/xvfb_display.py "$xdisplay"
grab=""
if [[ -n $grabber && -n $picture && -x $grabber ]]; then
    grab=/tmp/tallypkgtest-grab
    install -m 755 "$grabber" "$grab"
fi

echo "== running /usr/bin/tallylamp under Xvfb"
journal=$home/journal.txt
runuser -u "$user" -- env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin \
    TALLYLAMP_JOURNAL="$journal" TALLYLAMP_WEB_HOST=http://127.0.0.1:9 QT_QPA_PLATFORM=xcb \
    /usr/bin/python3 "$xdisplay" --screen 320x320x24 -- bash -c '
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

if [[ -n $gateway_deb ]]; then
    echo "== removing the gateway stops it; purging drops the links that enabled it"
    if [[ ! -e $enable_link && ! -L $enable_link ]]; then
        mkdir -p "$(dirname "$enable_link")"
        ln -s /usr/lib/systemd/system/tallylamp-gateway.service "$enable_link"
        made_enable_link=yes
    fi
    apt_get remove tallylamp-gateway
    called "deb-systemd-invoke stop tallylamp-gateway.service" ||
        fail "removal did not stop the gateway: $(cat "$calls")"
    called "systemctl --system daemon-reload" || fail "removal did not reload systemd: $(cat "$calls")"
fi

echo "== purging"
apt_get purge "${names[@]}"
if [[ -n $made_enable_link ]]; then
    [[ ! -L $enable_link ]] || fail "purge left the link that enabled the gateway"
    made_enable_link=""
fi
left=()
while IFS= read -r path; do
    [[ -z $path || -d $path ]] && continue
    [[ -e $path ]] && left+=("$path")
done <<<"$installed_files"
for folder in /usr/libexec/tallylamp /usr/lib/*/tallylamp /usr/share/tallylamp /usr/share/doc/tallylamp \
    /usr/share/doc/tallylamp-gateway; do
    [[ -e $folder ]] && left+=("$folder")
done
((${#left[@]} == 0)) || fail "left after purge: ${left[*]}"
[[ ! -e /usr/bin/tallylamp ]] || fail "/usr/bin/tallylamp left"
echo "package test passed"
