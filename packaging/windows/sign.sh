#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Signs a Windows executable in place with osslsigncode (SHA-256 Authenticode):
#   sign.sh FILE       sign.sh --check (only checks the settings)
# The certificate comes from the environment, never from the repository: TARNEL_SIGNING_PFX names
# a PKCS#12 file, TARNEL_SIGNING_PASSWORD holds its password (handed over through a pipe, so
# it shows in no process list); TARNEL_SIGNING_TIMESTAMP_URL, if set, names a timestamp server.
set -euo pipefail

repo="$(cd "$(dirname "$0")/../.." && pwd)"
pfx="${TARNEL_SIGNING_PFX:-}"

[ -n "$pfx" ] || { echo "TARNEL_SIGNING_PASSWORD is set but TARNEL_SIGNING_PFX is not" >&2; exit 1; }
[ -n "${TARNEL_SIGNING_PASSWORD+set}" ] || { echo "TARNEL_SIGNING_PFX is set but TARNEL_SIGNING_PASSWORD is not" >&2; exit 1; }
[ -f "$pfx" ] || { echo "TARNEL_SIGNING_PFX: no file $pfx" >&2; exit 1; }
if git -C "$repo" ls-files --error-unmatch -- "$(realpath "$pfx")" > /dev/null 2>&1; then
    echo "the signing certificate must not be in the repository: $pfx" >&2
    exit 1
fi

[ "${1:-}" = "--check" ] && exit 0
file="${1:?usage: sign.sh FILE}"

timestamp=()
[ -z "${TARNEL_SIGNING_TIMESTAMP_URL:-}" ] || timestamp=(-ts "$TARNEL_SIGNING_TIMESTAMP_URL")

signed="$file.signed"
rm -f "$signed"
osslsigncode sign -pkcs12 "$pfx" -readpass <(printf '%s' "$TARNEL_SIGNING_PASSWORD") \
    -h sha256 -n "Tarnel" "${timestamp[@]}" -in "$file" -out "$signed" > /dev/null \
    || { rm -f "$signed"; echo "signing $file failed" >&2; exit 1; }
mv -f "$signed" "$file"
