#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that Tarnel's build, tests, benchmarks and tools need; with
# --windows also those of the Windows cross build and its checks under Wine, with --arm64 those
# of the Linux arm64 cross build and its checks under qemu (both may be given).
# Idempotent: asks apt only for what is missing, and refuses an install that would remove a
# package. Runs as root, or through sudo.
set -euo pipefail

packages=(
    g++ make cmake pkg-config ninja-build ccache
    clang-format  # tools/format.sh, checked first by tools/test.sh
    patch  # applies our mends to a copy of Debian's JUCE (cmake/PatchedJuce.cmake)
    juce-modules-source
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libfreetype-dev
    libasound2-dev libpng-dev libjpeg-dev zlib1g-dev libcurl4-openssl-dev
    ca-certificates fonts-dejavu-core
    libgtest-dev libbenchmark-dev
    clang-19 libclang-rt-19-dev
    xvfb xauth xdotool imagemagick
    iproute2 iptables python3  # the network conditions test
    ardour jackd2 lilv-utils python3-jack-client
    liblilv-dev lv2-dev  # the LV2 raw host (tests/host/lv2)
    strace  # watches the LV2 description helper for network connections (tests/host/lv2)
    dpkg-dev  # dpkg-shlibdeps, for the Debian package's dependencies
    lintian   # judges the Debian package in its test
    diffoscope-minimal  # shows what differs when a rebuild is not the same bytes (tools/test.sh)
    libgtkmm-3.0-dev  # Steinberg's VST3 SDK hosting tools (tests/host/steinberg/)
    openbox   # the window manager editorhost needs under Xvfb (tests/host/steinberg/); it
              # brings fonts-urw-base35, which leaves JUCE's sans-serif at DejaVu Sans
    ladspa-sdk  # ladspa.h, for pluginval's LADSPA hosting (tests/host/pluginval/)
    graphviz  # draws docs/architecture.svg; never with its recommended fonts-liberation2,
              # which JUCE would take as its sans-serif, changing every picture
)

windows=no
arm64=no
for option in "$@"; do
    case "$option" in
        --windows) windows=yes ;;
        --arm64) arm64=yes ;;
        *) echo "usage: tools/setup-debian.sh [--windows] [--arm64]" >&2; exit 2 ;;
    esac
done

if [ "$windows" = yes ]; then
    # dpkg-dev unpacks the source packages that tools/setup-windows-deps.sh builds.
    packages+=(mingw-w64 libz-mingw-w64-dev wine64 dpkg-dev)
    # The installer: built with NSIS, signed and verified with osslsigncode, its test
    # certificate made with openssl. Its stub is 32-bit so that 32-bit Windows gets our own
    # refusal rather than a loader error; Wine runs it with wine32.
    packages+=(nsis osslsigncode openssl wine32:i386)
fi

if [ "$arm64" = yes ]; then
    # The cross compiler and the arm64 twins of the -dev packages above that JUCE links; they
    # are Multi-Arch: same, so they sit beside the amd64 ones. GoogleTest is built from
    # /usr/src/googletest, the benchmarks are not cross-built. qemu runs the arm64 binaries.
    packages+=(g++-aarch64-linux-gnu qemu-user-static
        libx11-dev:arm64 libxext-dev:arm64 libxrandr-dev:arm64 libxinerama-dev:arm64
        libxcursor-dev:arm64 libfreetype-dev:arm64 libasound2-dev:arm64 libpng-dev:arm64
        libjpeg-dev:arm64 zlib1g-dev:arm64 libcurl4-openssl-dev:arm64
        libstdc++6:arm64)  # the C++ runtime where qemu's arm64 programs find it
    # lilv-utils is not Multi-Arch: its arm64 build would replace the amd64 one, which the
    # LV2 and Ardour tests use. Its libraries co-install; lv2info itself is unpacked below.
    packages+=(liblilv-0-0:arm64 libsndfile1:arm64)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    for arch in i386 arm64; do
        if [[ " ${missing[*]} " == *":$arch "* ]] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
            $sudo dpkg --add-architecture "$arch"
        fi
    done
    $sudo apt-get update -q
    # A package of another architecture can conflict with its amd64 twin; apt would then remove
    # the amd64 one, which the native build and its tests need. Refuse that.
    removed="$(apt-get install -s --no-install-recommends "${missing[@]}" | sed -n 's/^Remv \([^ ]*\).*/\1/p')"
    if [ -n "$removed" ]; then
        echo "Refusing to install: apt would remove ${removed//$'\n'/ }" >&2
        exit 1
    fi
    $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# lv2info for arm64, run under qemu by the arm64 LV2 test: the package's files unpacked beside
# the system's (its libraries are installed above), as dpkg cannot install both lilv-utils.
if [ "$arm64" = yes ]; then
    lilv_utils=/opt/lilv-utils-arm64
    version="$(dpkg-query -W -f='${Version}' liblilv-0-0:arm64)"
    if [ "$(cat "$lilv_utils/VERSION" 2> /dev/null)" != "$version" ]; then
        download="$(mktemp -d)"
        fetch=(apt-get -o "APT::Sandbox::User=$(id -un)" download -q "lilv-utils:arm64=$version")
        # Package lists older than the installed library may not know its version yet.
        (cd "$download" && "${fetch[@]}") || { $sudo apt-get update -q && (cd "$download" && "${fetch[@]}"); }
        $sudo rm -rf "$lilv_utils"
        $sudo dpkg-deb -x "$download"/lilv-utils_*_arm64.deb "$lilv_utils"
        echo "$version" | $sudo tee "$lilv_utils/VERSION" > /dev/null
        rm -rf "$download"
    fi
fi
