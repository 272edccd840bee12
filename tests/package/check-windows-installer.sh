#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer as a musician and a deployment tool use it, under Wine in a prefix of the
# test's own (WORK/wine, made afresh): the build's installer carries its version resource and no
# signature; an installer of a lower version, whose bundle held one file more, installs silently;
# the current one, signed here with a throw-away certificate, upgrades it in place (the dropped
# file goes), registers in "Apps & features" in the 64-bit view, and repairs a damaged install;
# the host-level tests load the bundle from Common Files; the quiet uninstall command from the
# registry leaves only the user's settings.json and the other plug-ins; both signatures verify.
# Usage: check-windows-installer.sh INSTALLER VERSION BUNDLE HOST_TESTS WORK
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
installer="${1:?usage: check-windows-installer.sh INSTALLER VERSION BUNDLE HOST_TESTS WORK}"
version="$2"
bundle="$3"
host_tests="$4"
work="$5"

# One virtual display for every Wine program below, rather than one each.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null; then
    exec xvfb-run -a "$0" "$@"
fi

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX="$work/wine"
export WINEDEBUG=-all
wine() { "$repo/tools/wine-run.sh" "$@"; }
# Waits until every program in the prefix has ended (an uninstaller hands over to a copy of
# itself and returns at once).
settle() { "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -w; }

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KELVOR Tarnel'
reg_value() {
    wine reg query "$key" /v "$1" /reg:64 2> /dev/null | tr -d '\r' \
        | sed -n "s/^ *$1 *REG_[A-Z]* *//p"
}
unix_path() { wine winepath -u "$1" 2> /dev/null | tr -d '\r'; }

echo "== The build's installer"
resource="$(strings -el "$installer")"
for pair in "CompanyName KELVOR" "ProductName Tarnel" "ProductVersion $version" "FileVersion $version"; do
    grep -A1 -x "${pair% *}" <<< "$resource" | grep -qx "${pair#* }" \
        || fail "the installer's version resource lacks ${pair% *} ${pair#* }"
done
if osslsigncode verify -in "$installer" > "$work/unsigned.log" 2>&1; then
    fail "the build's own installer is signed"
fi
echo "version resource of $version, unsigned"

echo "== Installers made for the test"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Tarnel test signer" \
    -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" 2> /dev/null
openssl pkcs12 -export -in "$work/cert.pem" -inkey "$work/key.pem" -out "$work/signer.pfx" -passout pass:throw-away
TARNEL_SIGNING_PFX="$work/signer.pfx" TARNEL_SIGNING_PASSWORD=throw-away \
    "$repo/packaging/windows/make-installer.sh" "$bundle" "$version" "$work/signed/Tarnel-$version-windows-x64-setup.exe"
signed="$work/signed/Tarnel-$version-windows-x64-setup.exe"

IFS=. read -r major minor patch <<< "$version"
if [ "$patch" -gt 0 ]; then older="$major.$minor.$((patch - 1))"
elif [ "$minor" -gt 0 ]; then older="$major.$((minor - 1)).99"
else older="$((major - 1)).99.99"; fi
cp -a "$bundle" "$work/older.vst3"
mkdir -p "$work/older.vst3/Contents/Dropped"
echo "only in $older" > "$work/older.vst3/Contents/Dropped/dropped.txt"
"$repo/packaging/windows/make-installer.sh" "$work/older.vst3" "$older" "$work/older/Tarnel-$older-windows-x64-setup.exe"
older_installer="$work/older/Tarnel-$older-windows-x64-setup.exe"

echo "== A fresh Wine prefix"
wine wineboot -i > /dev/null 2>&1
settle
common="$(unix_path 'C:\Program Files\Common Files')"
program_files="$(unix_path 'C:\Program Files')"
[ -d "$common" ] || fail "no Common Files folder in the prefix"
installed="$common/VST3/Tarnel.vst3"
# Another maker's plug-in, already there, must outlive Tarnel's uninstall.
mkdir -p "$common/VST3/Other.vst3/Contents/x86_64-win"
echo "another plug-in" > "$common/VST3/Other.vst3/Contents/x86_64-win/Other.vst3"
drive_c="$WINEPREFIX/drive_c"
snapshot() { (cd "$drive_c" && find . -path ./windows -prune -o -path './users/*/Temp' -prune -o -print | sort); }
snapshot > "$work/before.txt"

echo "== Silent install of $older"
wine "$older_installer" /S || fail "the $older installer ended with $?"
settle
[ "$(reg_value DisplayVersion)" = "$older" ] || fail "after installing $older the registry shows '$(reg_value DisplayVersion)'"
[ -f "$installed/Contents/Dropped/dropped.txt" ] || fail "$older's own file is not installed"

echo "== Silent upgrade to $version"
wine "$signed" /S || fail "the $version installer ended with $?"
settle
[ ! -e "$installed/Contents/Dropped" ] || fail "the upgrade left $older's files: $(ls -R "$installed/Contents/Dropped")"
# The notices and the licence come with the module.
diff <(cd "$bundle" && find . | sort) <(cd "$installed" && find . | sort) \
    || fail "the installed bundle differs from the built one"
cmp "$bundle/Contents/x86_64-win/Tarnel.vst3" "$installed/Contents/x86_64-win/Tarnel.vst3" \
    || fail "the installed module is not the built one"

echo "== The \"Apps & features\" entry"
wine reg query "$key" /reg:64 | tr -d '\r' | tee "$work/entry.txt"
uninstaller_win='C:\Program Files\KELVOR\Tarnel\Uninstall Tarnel.exe'
module_kb=$(( ($(stat -c %s "$bundle/Contents/x86_64-win/Tarnel.vst3") + 1023) / 1024 ))
size=$(( $(reg_value EstimatedSize) ))
while read -r name expected; do
    [ "$(reg_value "$name")" = "$expected" ] || fail "$name is '$(reg_value "$name")', not '$expected'"
done << TABLE
DisplayName Tarnel
Publisher KELVOR
DisplayVersion $version
DisplayIcon $uninstaller_win,0
UninstallString "$uninstaller_win"
QuietUninstallString "$uninstaller_win" /S
TABLE
[ "$size" -ge "$module_kb" ] && [ "$size" -lt $((module_kb + 2048)) ] \
    || fail "EstimatedSize is $size KB for a module of $module_kb KB"
[ "$(grep -c "KELVOR Tarnel" "$WINEPREFIX/system.reg")" -eq 1 ] || fail "more than one uninstall entry"
if wine reg query "$key" /reg:32 > /dev/null 2>&1; then
    fail "the entry is in the 32-bit view, where 64-bit Windows lists no 64-bit program"
fi
uninstaller="$(unix_path "$uninstaller_win")"
[ -f "$uninstaller" ] || fail "no uninstaller at $uninstaller_win"

echo "== Repair: the same version over a damaged install"
rm "$installed/Contents/x86_64-win/Tarnel.vst3"
wine "$signed" /S || fail "the repair ended with $?"
settle
cmp "$bundle/Contents/x86_64-win/Tarnel.vst3" "$installed/Contents/x86_64-win/Tarnel.vst3" \
    || fail "the repair did not restore the module"
[ "$(reg_value DisplayVersion)" = "$version" ] || fail "after the repair the registry shows '$(reg_value DisplayVersion)'"

echo "== Signatures"
osslsigncode verify -CAfile "$work/cert.pem" -in "$signed" > "$work/verify.log" 2>&1 \
    || { cat "$work/verify.log" >&2; fail "the signed installer does not verify"; }
osslsigncode verify -CAfile "$work/cert.pem" -in "$uninstaller" > "$work/verify.log" 2>&1 \
    || { cat "$work/verify.log" >&2; fail "the installed uninstaller is not signed"; }
echo "installer and uninstaller verify against the test certificate"

echo "== Host-level tests on the installed bundle"
TARNEL_VST3_BUNDLE='C:\Program Files\Common Files\VST3\Tarnel.vst3' wine "$host_tests" > "$work/host.log" 2>&1 \
    || { cat "$work/host.log" >&2; fail "the host-level tests fail on the installed bundle"; }
grep -E "^\[  PASSED  \]" "$work/host.log"
settle

echo "== Silent uninstall with the registered command"
appdata="$(unix_path "$(wine cmd /c 'echo %APPDATA%' 2> /dev/null | tr -d '\r')")"
settings="$appdata/KELVOR/Tarnel/settings.json"
mkdir -p "$(dirname "$settings")"
echo '{"ui": {"scale": 1.25}}' > "$settings"
quiet="$(reg_value QuietUninstallString)"
command_path="${quiet#\"}"
command_path="${command_path%%\"*}"
read -ra command_arguments <<< "${quiet#\"$command_path\"}"
wine "$(unix_path "$command_path")" "${command_arguments[@]}" || fail "the uninstaller ended with $?"
settle
if wine reg query "$key" /reg:64 > /dev/null 2>&1; then
    fail "the uninstall entry is still there"
fi
[ "$(cat "$settings")" = '{"ui": {"scale": 1.25}}' ] || fail "the user's settings.json was not kept"
rm -r "$appdata/KELVOR"
snapshot > "$work/after.txt"
diff "$work/before.txt" "$work/after.txt" || fail "the uninstall left or removed files (above)"
[ "$(cat "$common/VST3/Other.vst3/Contents/x86_64-win/Other.vst3")" = "another plug-in" ] \
    || fail "the other plug-in was touched"

echo "PASSED: Tarnel-$version-windows-x64-setup.exe installs silently into Common Files\\VST3, upgrades $older in place, repairs, registers in the 64-bit view, is signed when asked, loads from there and uninstalls leaving only the user's settings"
