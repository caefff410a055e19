#!/usr/bin/env bash
# Installs the build tree under a fresh DESTDIR, as a package would lay it out.
#   install_tree.sh BUILD_DIR DESTDIR
source "$(dirname "$0")/common.sh"
build=$1
tree=$2
rm -rf "$tree"
DESTDIR=$tree cmake --install "$build" >/dev/null
[ -d "$tree" ] || fail "cmake --install left nothing in $tree"
