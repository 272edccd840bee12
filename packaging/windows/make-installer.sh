#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Windows installer from the cross-built bundle with NSIS (makensis):
#   make-installer.sh BUNDLE VERSION OUTPUT [WEBSITE]
# Signed, the installer and the uninstaller inside it, when TARNEL_SIGNING_PFX names a PKCS#12
# code-signing certificate and TARNEL_SIGNING_PASSWORD holds its password (see sign.sh);
# without them it is unsigned and says so.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
[ $# -ge 3 ] || { echo "usage: make-installer.sh BUNDLE VERSION OUTPUT [WEBSITE]" >&2; exit 2; }
bundle="$(cd "$1" && pwd)"
version="$2"
output="$3"
website="${4:-}"

[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "version $version is not x.y.z" >&2; exit 2; }
[ -f "$bundle/Contents/x86_64-win/Tarnel.vst3" ] || { echo "$bundle holds no Windows module" >&2; exit 1; }
for file in LICENSE.txt NOTICES.txt; do
    [ -f "$bundle/Contents/Resources/$file" ] || { echo "$bundle holds no Contents/Resources/$file" >&2; exit 1; }
done

signer=()
if [ -n "${TARNEL_SIGNING_PFX:-}" ] || [ -n "${TARNEL_SIGNING_PASSWORD+set}" ]; then
    "$here/sign.sh" --check
    signer=(-DSIGNER="$here/sign.sh")
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# NSIS lines installing and removing exactly the bundle's files, with Windows separators.
# Names are quoted as they are: ones NSIS would read as variables or quotes are refused.
bad="$(cd "$bundle" && find . | grep -v '^[./A-Za-z0-9_ -]*$' || true)"
[ -z "$bad" ] || { echo "names the installer cannot carry: $bad" >&2; exit 1; }
(
    cd "$bundle"
    find . -type d | sort | while read -r dir; do
        files="$(find "$dir" -mindepth 1 -maxdepth 1 -type f | sort)"
        [ -n "$files" ] || continue
        echo "SetOutPath \"\${BUNDLE_DIR}${dir#.}\""
        while read -r file; do
            echo "File \"$bundle/${file#./}\""
        done <<< "$files"
    done | sed '/^SetOutPath/ s#/#\\#g' > "$work/files.nsh"

    {
        find . -type f | sort | sed 's#^\.\(.*\)#Delete "${BUNDLE_DIR}\1"#'
        find . -type d | sort -r | sed 's#^\.\(.*\)#RMDir "${BUNDLE_DIR}\1"#'
    } | sed 's#/#\\#g' > "$work/removal.nsh"
)

mkdir -p "$(dirname "$output")"
output="$(cd "$(dirname "$output")" && pwd)/$(basename "$output")"
rm -f "$output"
makensis -V2 -WX -NOCD \
    -DVERSION="$version" -DOUTFILE="$output" -DWEBSITE="$website" \
    -DBUNDLE_FILES="$work/files.nsh" -DBUNDLE_REMOVAL="$work/removal.nsh" \
    -DLICENSE_FILE="$bundle/Contents/Resources/LICENSE.txt" \
    "${signer[@]}" "$here/Tarnel.nsi"

if [ ${#signer[@]} -eq 0 ]; then
    echo "$(basename "$output") is UNSIGNED (no TARNEL_SIGNING_PFX and TARNEL_SIGNING_PASSWORD given)"
else
    echo "$(basename "$output") is signed"
fi
