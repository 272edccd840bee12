#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Packs a folder into a zip that is the same bytes whenever and wherever it is made:
    make-zip.py OUTPUT PARENT NAME
puts PARENT/NAME and everything under it into OUTPUT as NAME/..., in sorted order, every entry
stamped with SOURCE_DATE_EPOCH (the commit's time; the newest file's when unset) and without
owners; files 0644, folders 0755."""

import os
import sys
import time
import zipfile
from pathlib import Path


def main(args):
    if len(args) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    output, parent, name = Path(args[0]), Path(args[1]), args[2]
    root = parent / name
    if not root.is_dir():
        print(f"{root} is not a folder", file=sys.stderr)
        return 1

    paths = sorted([root, *root.rglob("*")], key=lambda p: p.relative_to(parent).as_posix())
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    stamp = int(epoch) if epoch else int(max(p.stat().st_mtime for p in paths))
    # A zip's times start in 1980 and name no zone.
    date_time = time.gmtime(max(stamp, 315532800))[:6]

    partial = output.with_name(output.name + ".part")
    with zipfile.ZipFile(partial, "w") as archive:
        for path in paths:
            entry = path.relative_to(parent).as_posix()
            if path.is_dir():
                info = zipfile.ZipInfo(entry + "/", date_time)
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b"")
            else:
                info = zipfile.ZipInfo(entry, date_time)
                info.external_attr = 0o100644 << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, path.read_bytes(), compresslevel=9)
    partial.replace(output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
