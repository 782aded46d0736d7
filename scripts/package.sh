#!/usr/bin/env bash
# Builds the Debian packages in build-package/ (Release, Debian's hardening
# flags, stripped) and checks them with lintian:
#   build-package/packages/tallylamp_<version>_<arch>.deb
#   build-package/packages/tallylamp-gateway_<version>_<arch>.deb (with the gateway)
# Install with: sudo apt-get install ./build-package/packages/tallylamp_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# Debian's build flags (fortify, stack protector, relro, bind now).
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CXXFLAGS $CPPFLAGS"
# The prefix the packages install to, so that GNUInstallDirs puts
# configuration in /etc.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DTALLY_BUILD_TESTS=OFF -DTALLY_BUILD_BENCH=OFF \
    -DTALLY_WARNINGS_AS_ERRORS="${TALLY_WARNINGS_AS_ERRORS:-OFF}" "${launcher[@]}" >/dev/null
cmake --build build-package --parallel
rm -rf build-package/packages
(cd build-package && cpack -G DEB >/dev/null)

packages=(build-package/packages/*.deb)
for package in "${packages[@]}"; do
    echo "built $package"
done
# No errors allowed; warnings and notes are shown.
lintian --fail-on error --info "${packages[@]}"
