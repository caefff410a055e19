#!/usr/bin/env bash
# The installed tree holds what runs, and only that: the programs and the
# plug-in find their libraries inside the tree, never in the build tree; no
# test or benchmark is installed; the settings that hold passwords are the
# owner's only.
#   installed_tree.sh DESTDIR BUILD_DIR BINDIR PRIVATE_LIBDIR CONFDIR
source "$(dirname "$0")/common.sh"
tree=$1
build=$2
bindir=$tree$3
libdir=$tree$4
confdir=$tree$5

for program in "$bindir/huxhost" "$bindir/sl323check" "$libdir/HUXEXTDB_SL323.so"; do
    [ -f "$program" ] || fail "$program is not installed"
    runpath=$(readelf -d "$program" | sed -n 's/.*R\(UN\)\?PATH.*\[\(.*\)\]/\2/p')
    case "$runpath" in
        *"$build"*) fail "$program still looks for libraries in the build tree: $runpath" ;;
        '$ORIGIN'*) ;;
        *) fail "$program has no RUNPATH relative to itself: '$runpath'" ;;
    esac
    for library in libhuxbase.so libhuxodbc.so; do
        found=$(ldd "$program" | awk -v l="$library" '$1 == l { print $3 }')
        [ "$(realpath "$found")" = "$(realpath "$libdir/$library")" ] ||
            fail "$program finds $library at '$found', not in $libdir"
    done
done

for program in "$bindir/huxhost" "$bindir/sl323check"; do
    [ -x "$program" ] || fail "$program is not executable"
done

stray=$(find "$tree" -type f \( -name '*_tests' -o -name '*bench*' -o -name '*test_support*' -o -name '*.a' \))
[ -z "$stray" ] || fail "test or build files installed: $stray"

for settings in SL323.ini huxhost.env; do
    mode=$(stat -c %a "$confdir/$settings")
    [ "$mode" = 600 ] || fail "$confdir/$settings has mode $mode, not 600"
done
