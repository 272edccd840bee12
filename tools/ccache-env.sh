# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the build scripts from the checkout's root, for the compiler cache.
# JUCE stamps __DATE__/__TIME__ into its objects; forgive them so ccache can help rebuilds.
# Paths inside the checkout are hashed relative to it, so other clones share the cache.
export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"
