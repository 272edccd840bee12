#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Linux x86-64 packages again, from a copy of the checkout in another folder, with the
# compiler cache off, and checks that they are the same bytes as those tools/package.sh made in
# build/packages (run it first): tarnel_<version>_amd64.deb and
# Tarnel-<version>-linux-x86_64.tar.gz, which hold Tarnel.vst3, Tarnel.lv2 and the Standalone
# app. Where they differ, diffoscope says how (into build/reproducible/). docs/building.md says
# what is compared and what is not.
set -euo pipefail
cd "$(dirname "$0")/.."

version="$(sed -n 's/^project(Tarnel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
packages=("tarnel_${version}_amd64.deb" "Tarnel-${version}-linux-x86_64.tar.gz")
for package in "${packages[@]}"; do
    [ -f "build/packages/$package" ] || { echo "no build/packages/$package: run tools/package.sh first" >&2; exit 1; }
done

# The same commit's time as tools/package.sh took; the copy has no history to read it from.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH="$(git log -1 --format=%ct)"
fi
export SOURCE_DATE_EPOCH

# The copy holds what a build of this checkout reads: its files, committed or not, without the
# build folders. Its name and its depth differ from the checkout's.
copy="$(mktemp -d "${TMPDIR:-/tmp}/tarnel-rebuild.XXXXXX")/elsewhere/tarnel"
trap 'rm -rf "$(dirname "$(dirname "$copy")")"' EXIT
mkdir -p "$copy"
git ls-files -z --cached --others --exclude-standard \
    | tar --null --ignore-failed-read -T - -cf - | tar -C "$copy" -xf -

started=$SECONDS
(cd "$copy" && CCACHE_DISABLE=1 tools/package.sh --linux-x86-64-only)
echo "rebuilt in $((SECONDS - started)) s, without the compiler cache, in $copy"

report=build/reproducible
rm -rf "$report"
mkdir -p "$report"
differ=0
for package in "${packages[@]}"; do
    if cmp -s "build/packages/$package" "$copy/build/packages/$package"; then
        echo "the same bytes: $package"
        continue
    fi
    differ=1
    echo "DIFFERENT: $package"
    cp "$copy/build/packages/$package" "$report/rebuilt-$package"
    if command -v diffoscope > /dev/null; then
        diffoscope --text "$report/$package.diffoscope.txt" \
            "build/packages/$package" "$report/rebuilt-$package" || true
        head -n 200 "$report/$package.diffoscope.txt"
    fi
done
exit "$differ"
