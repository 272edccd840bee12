#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The bill of materials against what the shipped files really hold.

  check-sbom.py PACKAGES_FOLDER

It is a well-formed SPDX 2.3 document; every library a shipped Linux binary names (read from
the .deb's own binaries) is in it at the version dpkg has installed for that architecture; JUCE
is in it at the version of the JUCE package installed; every component has a licence and an
origin; the Windows module (when the zip is there) holds the libpng and libjpeg-turbo versions
the document gives; every linked library is named in the notices (the .deb's copyright file).
"""

import json
import re
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

failures = []


def fail(message):
    failures.append(message)
    print("FAILED:", message, file=sys.stderr)


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def installed(package, arch=None):
    name = f"{package}:{arch}" if arch else package
    result = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], capture_output=True, text=True)
    return result.stdout if result.returncode == 0 else None


def owner(soname, arch):
    """The package of this architecture that holds a library, found by its name alone."""
    for line in run("dpkg-query", "-S", f"*/{soname}").splitlines():
        packages, path = line.rsplit(": ", 1)
        for package in packages.split(", "):
            if package.endswith(f":{arch}") and path.endswith("/" + soname):
                return package.split(":")[0]
    return None


def main(folder):
    folder = Path(folder)
    documents = list(folder.glob("*.spdx.json"))
    if len(documents) != 1:
        fail(f"{folder} holds {len(documents)} SPDX documents, not one")
        return
    document = json.loads(documents[0].read_text())

    for field in ("spdxVersion", "dataLicense", "SPDXID", "name", "documentNamespace", "creationInfo",
                  "packages", "relationships"):
        if field not in document:
            fail(f"the document has no {field}")
    if document.get("spdxVersion") != "SPDX-2.3" or document.get("dataLicense") != "CC0-1.0":
        fail("the document is not SPDX-2.3 under CC0-1.0")

    packages = document["packages"]
    ids = {p["SPDXID"] for p in packages}
    if len(ids) != len(packages):
        fail("two packages share an SPDXID")
    for relationship in document["relationships"]:
        for end in (relationship["spdxElementId"], relationship["relatedSpdxElement"]):
            if end != "SPDXRef-DOCUMENT" and end not in ids:
                fail(f"a relationship names {end}, which no package is")
    for package in packages:
        for field in ("name", "versionInfo", "downloadLocation", "licenseConcluded", "licenseDeclared"):
            if not package.get(field):
                fail(f"{package.get('name')} has no {field}")
        if package["name"] != "Tarnel" and not package["name"].startswith("JUCE patch") \
                and not (package.get("sourceInfo") and (package.get("externalRefs") or package.get("checksums"))):
            fail(f"{package['name']} does not say where it came from")

    by_purl = {}
    for package in packages:
        for ref in package.get("externalRefs", []):
            match = re.match(r"pkg:deb/debian/([^@]+)@([^?]+)\?arch=(\S+)", ref["referenceLocator"])
            if match:
                by_purl[(match.group(1), match.group(3))] = match.group(2).replace("%3A", ":")

    juce = [p for p in packages if p["name"] == "JUCE"]
    juce_version = installed("juce-modules-source-data") or ""
    if not juce or not juce_version.startswith(juce[0]["versionInfo"]):
        fail(f"JUCE is not in the document at the installed {juce_version}")

    debs = sorted(folder.glob("tarnel_*.deb"))
    if not debs:
        fail("no Debian package to compare with")
    for deb in debs:
        arch = run("dpkg-deb", "-f", str(deb), "Architecture").strip()
        with tempfile.TemporaryDirectory() as unpacked:
            run("dpkg-deb", "-x", str(deb), unpacked)
            binaries = [p for p in Path(unpacked).rglob("*") if p.is_file() and p.read_bytes()[:4] == b"\x7fELF"]
            if len(binaries) != 3:
                fail(f"{deb.name} holds {len(binaries)} binaries, not 3")
            sonames = set()
            for binary in binaries:
                sonames |= set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", run("readelf", "-d", str(binary))))
            notices = (Path(unpacked) / "usr/share/doc/tarnel/copyright").read_text()
        for soname in sorted(sonames):
            package = owner(soname, arch)
            if package is None:
                fail(f"{deb.name}: no installed {arch} package holds {soname}")
                continue
            version = installed(package, arch)
            if by_purl.get((package, arch)) != version:
                fail(f"{deb.name} links {soname} of {package}:{arch} {version}; the document says "
                     f"{by_purl.get((package, arch))}")
            elif package not in ("libc6", "libstdc++6", "libgcc-s1") and f"Debian package {package} " not in notices:
                fail(f"{deb.name}'s notices do not name {package}, which it links")
        if not failures:
            print(f"{deb.name}: the document lists the {len(sonames)} libraries its binaries link, at the installed versions")

    zips = list(folder.glob("*-windows-x64.zip"))
    for archive in zips:
        with zipfile.ZipFile(archive) as z:
            module = z.read("Tarnel.vst3/Contents/x86_64-win/Tarnel.vst3")
            names = z.namelist()
        for needed in ("Tarnel.vst3/Contents/Resources/NOTICES.txt", "Tarnel.vst3/Contents/Resources/LICENSE.txt"):
            if needed not in names:
                fail(f"{archive.name} holds no {needed}")
        for name, pattern in (("libpng1.6", rb"libpng version (\d+\.\d+\.\d+)"),
                              ("libjpeg-turbo", rb"libjpeg-turbo version (\d+\.\d+\.\d+)")):
            listed = [p for p in packages if p["name"] == name]
            compiled = re.search(pattern, module)
            if not listed or not listed[0].get("checksums"):
                fail(f"the document has no {name} source tarball with its sum")
            elif compiled and not listed[0]["versionInfo"].split(":")[-1].startswith(compiled.group(1).decode()):
                fail(f"the Windows module holds {name} {compiled.group(1).decode()}; the document says "
                     f"{listed[0]['versionInfo']}")
        if not failures:
            print(f"{archive.name}: the document lists the libraries compiled into the Windows module")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    main(sys.argv[1])
    if failures:
        sys.exit(1)
    print("PASSED: the bill of materials matches the shipped binaries")
