# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the build scripts from the checkout's root, for the compiler cache and the time
# stamps a build carries.
# Every time stamp is the commit's, so that rebuilding a commit gives the same bytes
# (cmake/Reproducible.cmake); a tree without git history stamps the time it is built.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH="$(git log -1 --format=%ct 2> /dev/null || date +%s)"
fi
export SOURCE_DATE_EPOCH
# JUCE stamps __DATE__/__TIME__ into its objects, from SOURCE_DATE_EPOCH; ccache may forgive them
# since that one source names the epoch on its command line.
# Paths inside the checkout are hashed relative to it, so other clones share the cache.
export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"
