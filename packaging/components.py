#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a build of Tarnel is made of, found on the build machine rather than typed in.

  components.py notices BUILD_FOLDER OUTPUT
      the notices (DEP-5, the Debian package's copyright file) for the build's platform, written
      while configuring: JUCE and what it carries, and the libraries the build links
  components.py sbom OUTPUT VERSION BUILD_FOLDER:BINARY[,BINARY...] [...]
      an SPDX 2.3 document for a release: every component compiled into or linked by the given
      binaries, with its version and where it came from (a Debian package and its version, or a
      source tarball and its SHA-256)

Versions come from dpkg; the libraries a Linux binary links come from its ELF header, the static
ones of the Windows build from the build's CMake cache and the sources its libraries were built
from (tools/setup-windows-deps.sh records them).
"""

import hashlib
import json
import os
import re
import subprocess
import sys
import textwrap
import uuid
from pathlib import Path

REPOSITORY = Path(__file__).resolve().parent.parent

# Licences of what we compile in or link, by Debian source package: the one thing a package
# does not state in a form a program can read (its copyright file is prose for people).
LICENCES = {
    "juce": "GPL-3.0-only",
    "curl": "curl",
    "openssl": "Apache-2.0",
    "zlib": "Zlib",
    "libz-mingw-w64": "Zlib",
    "libpng1.6": "Libpng",
    "libjpeg-turbo": "IJG AND BSD-3-Clause AND Zlib",
    "freetype": "FTL OR GPL-2.0-or-later",
    "alsa-lib": "LGPL-2.1-or-later",
    "glibc": "LGPL-2.1-or-later",
    "gcc-12": "GPL-3.0-or-later WITH GCC-exception-3.1",
    "gcc-mingw-w64": "GPL-3.0-or-later WITH GCC-exception-3.1",
    "mingw-w64": "ZPL-2.1 AND MIT",
}

# Components that come inside Debian's JUCE, each with its folder below JUCE's modules.
JUCE_PARTS = [
    ("VST3 SDK", "juce_audio_processors/format_types/VST3_SDK", "GPL-3.0-only AND BSD-3-Clause"),
    ("LV2 libraries (lv2, lilv, serd, sord, sratom, zix)", "juce_audio_processors/format_types/LV2_SDK",
     "ISC"),
    ("PreSonus plug-in extensions", "juce_audio_processors/format_types/pslextensions", "LicenseRef-public-domain"),
]


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def facts(build):
    """What the build's configuration recorded for this script (cmake/Notices.cmake)."""
    values = {}
    for line in (Path(build) / "notices/build.txt").read_text().splitlines():
        key, _, value = line.partition("=")
        values[key] = value
    return values


def debian_package(path):
    """The installed package that owns a file (symbolic links followed) and its version."""
    real = os.path.realpath(path)
    # dpkg knows a file by the path its package gave it: /lib may lead to /usr/lib.
    for candidate in dict.fromkeys([real, str(path), re.sub(r"^/usr/lib/", "/lib/", real)]):
        listed = subprocess.run(["dpkg-query", "-S", candidate], capture_output=True, text=True)
        if listed.returncode != 0:
            continue
        owner = listed.stdout.splitlines()[0].rsplit(": ", 1)[0].split(",")[0].strip()
        fields = run("dpkg-query", "-W", "-f=${Package} ${Version} ${source:Package} ${Architecture}", owner).split()
        return {"package": fields[0], "version": fields[1], "source": fields[2], "arch": fields[3], "file": real}
    raise SystemExit(f"no installed package owns {path}")


def vst3_version(modules):
    header = modules / JUCE_PARTS[0][1] / "pluginterfaces/vst/vsttypes.h"
    match = re.search(r'#define kVstVersionString\s+"VST ([0-9.]+)"', header.read_text())
    return match.group(1) if match else "unknown"


def juce_components(build):
    values = facts(build)
    modules = Path(values["juce_modules"])
    juce = debian_package(modules / "juce_core/juce_core.h")
    found = [dict(name="JUCE", version=juce["version"].split("+")[0].split("-")[0], licence=LICENCES["juce"],
                  origin=juce, compiled=True)]
    for name, folder, licence in JUCE_PARTS:
        part = debian_package(next((modules / folder).rglob("*.h")))
        version = vst3_version(modules) if name == "VST3 SDK" else found[0]["version"]
        found.append(dict(name=name, version=version, licence=licence, origin=part, compiled=True,
                          inside="JUCE"))
    return found, values


def needed(binary, values):
    """The shared libraries an ELF binary names, as the build machine's files for its architecture."""
    names = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", run("readelf", "-d", binary))
    triplet = values["triplet"]
    files = []
    for name in names:
        for folder in (f"/usr/lib/{triplet}", f"/lib/{triplet}", "/usr/lib", "/lib"):
            if os.path.exists(f"{folder}/{name}"):
                files.append(f"{folder}/{name}")
                break
        else:
            raise SystemExit(f"{binary} needs {name}, which the build machine does not have for {triplet}")
    return files


def linked_libraries(files, values):
    found = {}
    for file in files:
        origin = debian_package(file)
        found.setdefault(origin["package"], dict(name=origin["package"], version=origin["version"],
                                                licence=LICENCES.get(origin["source"]), origin=origin,
                                                compiled=False))
    return list(found.values())


def linux_components(build, binaries):
    found, values = juce_components(build)
    files = sorted({f for binary in binaries for f in needed(binary, values)})
    libraries = linked_libraries(files, values)
    # OpenSSL reaches the binaries through libcurl, which carries the TLS of every exchange.
    curl = [f for f in files if "libcurl" in os.path.basename(f)]
    if curl:
        tls = [f for f in needed(curl[0], values) if "libssl" in os.path.basename(f)]
        libraries += [c for c in linked_libraries(tls, values) if c["name"] not in {l["name"] for l in libraries}]
    return found + libraries


def windows_components(build):
    found, values = juce_components(build)
    png, jpeg, zlib = values["static_libraries"].split(";")
    prefix = Path(png).parent.parent
    sources = {}
    for line in (prefix / "sources.txt").read_text().splitlines():
        source, version, tarball, sha256 = line.split()
        sources[source] = dict(source=source, version=version, tarball=tarball, sha256=sha256)
    for source in ("libpng1.6", "libjpeg-turbo"):
        origin = sources[source]
        found.append(dict(name=source, version=origin["version"], licence=LICENCES[source], origin=origin,
                          compiled=True))
    # zlib, and the compiler's and MinGW-w64's runtimes, linked statically.
    for library in (zlib, values["compiler"], "/usr/x86_64-w64-mingw32/lib/libmingw32.a"):
        origin = debian_package(library)
        found.append(dict(name=origin["source"], version=origin["version"], licence=LICENCES[origin["source"]],
                          origin=origin, compiled=True))
    return found


# ---------------------------------------------------------------------------------------------
# Notices

HEADER = """Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Tarnel
Upstream-Contact: KELVOR <{contact}>
Source: {website}/

Files: *
Copyright: KELVOR
License: GPL-3+
Comment: Tarnel {version}. Tarnel's own code is free software under the GNU General Public
 License, version 3 or later; KELVOR may offer it under other terms alongside.
"""

JUCE_STANZAS = """
Files: juce/*
Copyright: 2015-2023, Raw Material Software Ltd
License: GPL-3
Comment: JUCE {juce}, compiled into every binary, from Debian package {juce_package}
 {juce_debian}. Its modules juce_core, juce_audio_basics, juce_audio_devices and juce_events
 are also offered under the ISC licence.

Files: juce/VST3_SDK/*
Copyright: 2018-2021, Steinberg Media Technologies GmbH
License: GPL-3
Comment: The VST3 SDK {vst3} inside JUCE, compiled into the VST3 plug-in.

Files: juce/VST3_SDK/base/*
Copyright: 2018-2021, Steinberg Media Technologies GmbH
License: BSD-3-clause

Files: juce/pslextensions/*
Copyright: PreSonus Software Ltd
License: public-domain
 Written and placed in the PUBLIC DOMAIN by PreSonus Software Ltd.
"""

LV2_STANZA = """
Files: juce/LV2_SDK/*
Copyright: 2006-2022, Steve Harris, David Robillard <d@drobilla.net>
License: ISC
Comment: The LV2 headers and libraries (lilv, serd, sord, sratom, zix) inside JUCE {juce},
 compiled into the LV2 plug-in.
"""

LINKED_STANZA = """
Files: linked/{name}/*
Copyright: see /usr/share/doc/{package}/copyright
License: {licence}
{body}
"""

WHAT = {
    "curl": "libcurl (the web exchanges),",
    "openssl": "OpenSSL (the encryption libcurl uses),",
    "zlib": "zlib (compression),",
    "libpng1.6": "libpng (PNG pictures),",
    "libjpeg-turbo": "libjpeg-turbo (JPEG pictures),",
    "freetype": "FreeType (fonts),",
    "alsa-lib": "ALSA's library (MIDI and audio devices),",
}

COMPILED_STANZA = """
Files: static/{name}/*
Copyright: see below
License: {licence}
{comment}
"""

LICENCE_TEXTS = """
License: GPL-3+
 This program is free software: you can redistribute it and/or modify it under the terms of
 the GNU General Public License as published by the Free Software Foundation, either version 3
 of the License, or (at your option) any later version.
 .
 This program is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY;
 without even the implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.
 See the GNU General Public License for more details.
 .
 The complete text of the GNU General Public License version 3 is in LICENSE in the tarball,
 in LICENSE.txt beside these notices in the Windows bundle, on Debian systems in
 /usr/share/common-licenses/GPL-3, and at https://www.gnu.org/licenses/gpl-3.0.txt.

License: GPL-3
 This program is free software: you can redistribute it and/or modify it under the terms of
 the GNU General Public License as published by the Free Software Foundation, version 3.
 .
 This program is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY;
 without even the implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.
 See the GNU General Public License for more details.
 .
 The complete text of the GNU General Public License version 3 is in LICENSE in the tarball,
 in LICENSE.txt beside these notices in the Windows bundle, on Debian systems in
 /usr/share/common-licenses/GPL-3, and at https://www.gnu.org/licenses/gpl-3.0.txt.
"""

ISC_TEXT = """
License: ISC
 Permission to use, copy, modify, and/or distribute this software for any purpose with or
 without fee is hereby granted, provided that the above copyright notice and this permission
 notice appear in all copies.
 .
 THE SOFTWARE IS PROVIDED "AS IS" AND THE AUTHOR DISCLAIMS ALL WARRANTIES WITH REGARD TO THIS
 SOFTWARE INCLUDING ALL IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS. IN NO EVENT SHALL
 THE AUTHOR BE LIABLE FOR ANY SPECIAL, DIRECT, INDIRECT, OR CONSEQUENTIAL DAMAGES OR ANY
 DAMAGES WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS, WHETHER IN AN ACTION OF
 CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION, ARISING OUT OF OR IN CONNECTION WITH THE USE
 OR PERFORMANCE OF THIS SOFTWARE.
"""

BSD_TEXT = """
License: BSD-3-clause
 Redistribution and use in source and binary forms, with or without modification, are
 permitted provided that the following conditions are met:
 .
 1. Redistributions of source code must retain the above copyright notice, this list of
 conditions and the following disclaimer.
 .
 2. Redistributions in binary form must reproduce the above copyright notice, this list of
 conditions and the following disclaimer in the documentation and/or other materials
 provided with the distribution.
 .
 3. Neither the name of the copyright holder nor the names of its contributors may be used
 to endorse or promote products derived from this software without specific prior written
 permission.
 .
 THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "AS IS" AND ANY EXPRESS
 OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE IMPLIED WARRANTIES OF
 MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE ARE DISCLAIMED. IN NO EVENT SHALL THE
 COPYRIGHT HOLDER OR CONTRIBUTORS BE LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL,
 EXEMPLARY, OR CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE
 GOODS OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED
 AND ON ANY THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING
 NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED
 OF THE POSSIBILITY OF SUCH DAMAGE.
"""

# The libraries JUCE and the kit link on Linux, by the name the linker records: what the
# notices name while configuring, before any binary exists. The package's test compares them
# with what the binaries really name.
LINUX_LIBRARIES = ["libcurl.so.4", "libpng16.so.16", "libjpeg.so.62", "libfreetype.so.6", "libz.so.1",
                   "libasound.so.2"]


def notices(build, output):
    found, values = juce_components(build)
    juce, vst3 = found[0], found[1]
    website = values["website"]
    host = re.sub(r"^https://", "", website)
    version = values["version"]
    text = HEADER.format(contact=f"packages@{host}", website=website, version=version)
    text += JUCE_STANZAS.format(juce=juce["version"], juce_package=juce["origin"]["package"],
                                juce_debian=juce["origin"]["version"], vst3=vst3["version"])
    windows = values["system"] == "Windows"
    appended = []
    if windows:
        for component in windows_components(build)[len(found):]:
            origin = component["origin"]
            where = (f"Debian's source package {origin['source']} {origin['version']} ({origin['tarball']}, "
                     f"SHA-256 {origin['sha256']})" if "tarball" in origin
                     else f"Debian package {origin['package']} {origin['version']}")
            text += COMPILED_STANZA.format(name=component["name"],
                                           licence=component["licence"].replace(" ", "-").replace("-AND-", " and ")
                                           .replace("-OR-", " or ").replace("-WITH-", " with "),
                                           comment=textwrap.fill(
                                               f"Comment: {component['name']} {component['version']}, compiled "
                                               f"into the Windows module from {where}. Its copyright file as "
                                               "Debian ships it follows at the end of these notices.",
                                               width=94, subsequent_indent=" ", break_long_words=False,
                                               break_on_hyphens=False))
            copyright_package = {"libpng1.6": "libpng-dev", "libjpeg-turbo": "libjpeg62-turbo-dev"}.get(
                component["name"], origin.get("package"))
            appended.append((component["name"], Path(f"/usr/share/doc/{copyright_package}/copyright")))
    else:
        text += LV2_STANZA.format(juce=juce["version"])
        files = [f"/usr/lib/{values['triplet']}/{name}" for name in LINUX_LIBRARIES]
        files += [f for f in needed(files[0], values) if "libssl" in os.path.basename(f)]
        for library in linked_libraries(files, values):
            origin = library["origin"]
            text += LINKED_STANZA.format(name=origin["source"], package=origin["package"],
                                         licence=library["licence"].replace(" ", "-").replace("-OR-", " or ")
                                         .replace("-AND-", " and "),
                                         body=textwrap.fill(
                                             f"{WHAT[origin['source']]} Debian package {origin['package']} "
                                             f"{origin['version']} (source {origin['source']}), linked by the "
                                             "binaries from the system and not shipped with them: its "
                                             f"copyright file /usr/share/doc/{origin['package']}/copyright "
                                             "holds its copyright and licence.",
                                             width=94, initial_indent=" ", subsequent_indent=" ",
                                             break_on_hyphens=False))
    text += LICENCE_TEXTS + ISC_TEXT + BSD_TEXT
    for name, copyright_file in appended:
        if not copyright_file.is_file():
            raise SystemExit(f"no copyright file {copyright_file} for {name}")
        text += f"\n\n{'=' * 78}\n{name}: {copyright_file}\n{'=' * 78}\n\n" + copyright_file.read_text()
    output = Path(output)
    output.parent.mkdir(parents=True, exist_ok=True)
    # Unchanged notices keep their time, so the bundles that copy them are not redone.
    if not output.is_file() or output.read_text() != text:
        output.write_text(text)


# ---------------------------------------------------------------------------------------------
# Bill of materials

def spdx_id(text):
    return "SPDXRef-" + re.sub(r"[^A-Za-z0-9.-]+", "-", text).strip("-")


def sha256(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def sbom(output, version, builds):
    packages, relationships, seen = [], [], {}
    created = os.environ.get("SOURCE_DATE_EPOCH")
    timestamp = run("date", "-u", "-d", f"@{created}" if created else "now", "+%Y-%m-%dT%H:%M:%SZ").strip()
    tarnel = "SPDXRef-Tarnel"
    packages.append({"SPDXID": tarnel, "name": "Tarnel", "versionInfo": version, "supplier": "Organization: KELVOR",
                     "downloadLocation": "NOASSERTION", "licenseConcluded": "GPL-3.0-or-later",
                     "licenseDeclared": "GPL-3.0-or-later", "copyrightText": "KELVOR", "filesAnalyzed": False})
    relationships.append({"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES",
                          "relatedSpdxElement": tarnel})
    # Our mends to JUCE, compiled in with it.
    for patch in sorted((REPOSITORY / "cmake/juce-patches").glob("*.patch")):
        ident = spdx_id("patch-" + patch.stem)
        packages.append({"SPDXID": ident, "name": f"JUCE patch {patch.name}", "versionInfo": version,
                         "supplier": "Organization: KELVOR", "downloadLocation": "NOASSERTION",
                         "licenseConcluded": "GPL-3.0-only", "licenseDeclared": "GPL-3.0-only",
                         "copyrightText": "KELVOR", "filesAnalyzed": False,
                         "checksums": [{"algorithm": "SHA256", "checksumValue": sha256(patch)}]})
        relationships.append({"spdxElementId": tarnel, "relationshipType": "CONTAINS", "relatedSpdxElement": ident})
    for build, binaries in builds:
        if facts(build)["system"] == "Windows":
            components = windows_components(build)
        else:
            components = linux_components(build, binaries)
        for component in components:
            origin = component["origin"]
            key = (component["name"], component["version"], origin.get("arch", ""))
            if key in seen:
                continue
            ident = spdx_id(f"{component['name']}-{component['version']}-{origin.get('arch', 'source')}")
            seen[key] = ident
            if component["licence"] is None:
                raise SystemExit(f"no licence known for {component['name']} ({origin['package']}): add it to LICENCES")
            entry = {"SPDXID": ident, "name": component["name"], "versionInfo": component["version"],
                     "supplier": "Organization: Debian", "licenseConcluded": component["licence"],
                     "licenseDeclared": component["licence"], "copyrightText": "NOASSERTION",
                     "filesAnalyzed": False}
            if "tarball" in origin:
                entry["downloadLocation"] = "NOASSERTION"
                entry["sourceInfo"] = (f"Debian source package {origin['source']} {origin['version']}, "
                                       f"built from {origin['tarball']}")
                entry["packageFileName"] = origin["tarball"]
                entry["checksums"] = [{"algorithm": "SHA256", "checksumValue": origin["sha256"]}]
            else:
                entry["downloadLocation"] = "NOASSERTION"
                entry["sourceInfo"] = (f"Debian package {origin['package']}:{origin['arch']} {origin['version']} "
                                       f"(source {origin['source']})")
                entry["externalRefs"] = [{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
                                          "referenceLocator": f"pkg:deb/debian/{origin['package']}@"
                                                              f"{origin['version'].replace(':', '%3A')}"
                                                              f"?arch={origin['arch']}"}]
            packages.append(entry)
            kind = "CONTAINS" if component["compiled"] else "DEPENDS_ON"
            relationships.append({"spdxElementId": tarnel, "relationshipType": kind, "relatedSpdxElement": ident})
    document = {
        "spdxVersion": "SPDX-2.3",
        "dataLicense": "CC0-1.0",
        "SPDXID": "SPDXRef-DOCUMENT",
        "name": f"Tarnel-{version}",
        "documentNamespace": f"https://spdx.org/spdxdocs/tarnel-{version}-"
                             + str(uuid.uuid5(uuid.NAMESPACE_URL, json.dumps(packages, sort_keys=True))),
        "creationInfo": {"created": timestamp, "creators": ["Tool: packaging/components.py",
                                                            "Organization: KELVOR"]},
        "hasExtractedLicensingInfos": [{"licenseId": "LicenseRef-public-domain", "name": "public domain",
                                        "extractedText": "Written and placed in the PUBLIC DOMAIN by "
                                                         "PreSonus Software Ltd."}],
        "packages": packages,
        "relationships": relationships,
    }
    Path(output).write_text(json.dumps(document, indent=2) + "\n")


def main(arguments):
    if len(arguments) == 3 and arguments[0] == "notices":
        notices(arguments[1], arguments[2])
    elif len(arguments) >= 4 and arguments[0] == "sbom":
        builds = []
        for argument in arguments[3:]:
            build, _, binaries = argument.partition(":")
            builds.append((build, [b for b in binaries.split(",") if b]))
        sbom(arguments[1], arguments[2], builds)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
