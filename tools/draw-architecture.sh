#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws docs/architecture.svg from docs/architecture.dot (Debian's graphviz).
set -euo pipefail
cd "$(dirname "$0")/.."
dot -Tsvg docs/architecture.dot -o docs/architecture.svg
dot -Tpng -Gdpi=110 docs/architecture.dot -o /tmp/tarnel-architecture.png
echo "docs/architecture.svg (a PNG to look at: /tmp/tarnel-architecture.png)"
