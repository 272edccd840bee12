#!/usr/bin/env bash
# Installs the Debian 12 packages that Tarnel's build, tests, benchmarks and tools need; with
# --windows also those of the Windows cross build and its checks under Wine.
# Idempotent: asks apt only for what is missing. Runs as root, or through sudo.
set -euo pipefail

packages=(
    g++ make cmake pkg-config ninja-build ccache
    juce-modules-source
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libfreetype-dev
    libasound2-dev libpng-dev libjpeg-dev zlib1g-dev libcurl4-openssl-dev
    ca-certificates fonts-dejavu-core
    libgtest-dev libbenchmark-dev
    clang-19 libclang-rt-19-dev
    xvfb xauth xdotool imagemagick
    iproute2 iptables python3  # the network conditions test
    ardour jackd2 lilv-utils
    dpkg-dev  # dpkg-shlibdeps, for the Debian package's dependencies
    lintian   # judges the Debian package in its test
    libgtkmm-3.0-dev  # Steinberg's VST3 SDK hosting tools (tests/host/steinberg/)
    ladspa-sdk  # ladspa.h, for pluginval's LADSPA hosting (tests/host/pluginval/)
    graphviz  # draws docs/architecture.svg; never with its recommended fonts-liberation2,
              # which JUCE would take as its sans-serif, changing every picture
)

if [ "${1:-}" = "--windows" ]; then
    # dpkg-dev unpacks the source packages that tools/setup-windows-deps.sh builds.
    packages+=(mingw-w64 libz-mingw-w64-dev wine64 dpkg-dev)
    # The installer: built with NSIS, signed and verified with osslsigncode, its test
    # certificate made with openssl. Its stub is 32-bit so that 32-bit Windows gets our own
    # refusal rather than a loader error; Wine runs it with wine32.
    packages+=(nsis osslsigncode openssl wine32:i386)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

export DEBIAN_FRONTEND=noninteractive
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
