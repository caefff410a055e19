#!/usr/bin/env bash
# Makes the Debian package from the build tree (cpack, with its own staging
# folder) and reads it back: the programs, the plug-in and its libraries, the
# man pages, the unit, the schemas, the settings marked as conffiles and kept
# private, maintainer scripts that the shell can run, and the dependencies.
#   package_contents.sh BUILD_DIR OUT_DIR BINDIR PRIVATE_LIBDIR DATADIR CONFDIR
#                       UNITDIR MANDIR LOGROTATEDIR
source "$(dirname "$0")/common.sh"
need_tool dpkg-deb
build=$1 out=$2 bindir=$3 libdir=$4 datadir=$5 confdir=$6 unitdir=$7 mandir=$8 logrotatedir=$9

rm -rf "$out"
mkdir -p "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$out/cpack.log")"
debs=("$out"/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made ${#debs[@]} packages: ${debs[*]}"
deb=${debs[0]}

listing=$(dpkg-deb --contents "$deb")
entry() { awk -v p=".$1" '$6 == p' <<<"$listing"; }
has() { [ -n "$(entry "$1")" ] || fail "the package lacks $1"; }

for path in "$bindir/huxhost" "$bindir/sl323check" \
    "$libdir/HUXEXTDB_SL323.so" "$libdir/libhuxbase.so" "$libdir/libhuxodbc.so" \
    "$mandir/man1/huxhost.1.gz" "$mandir/man1/sl323check.1.gz" "$mandir/man5/SL323.ini.5.gz" \
    "$unitdir/huxhost.service" "$logrotatedir/huxhost" \
    "$confdir/SL323.ini" "$confdir/huxhost.env" \
    "$datadir/odbcinst.ini" "$datadir/odbc.ini"; do
    has "$path"
done
for engine in sqlite postgresql mariadb; do
    for type in 0 1 2; do has "$datadir/schema/$engine/sl323_type$type.sql"; done
done
[ -z "$(awk '$6 ~ /test|bench/ && $6 !~ /\/doc\//' <<<"$listing")" ] ||
    fail "the package holds tests or benchmarks: $(awk '$6 ~ /test|bench/' <<<"$listing")"

for settings in SL323.ini huxhost.env; do
    read -r mode owner _ < <(entry "$confdir/$settings")
    [ "$mode $owner" = "-rw------- root/root" ] ||
        fail "$confdir/$settings is packed as $mode $owner, not -rw------- root/root"
done

control=$out/control
mkdir -p "$control"
dpkg-deb -e "$deb" "$control"
expected_conffiles=$(printf '%s\n' "$confdir/SL323.ini" "$confdir/huxhost.env" "$logrotatedir/huxhost")
[ "$(sort "$control/conffiles")" = "$(sort <<<"$expected_conffiles")" ] ||
    fail "conffiles lists '$(cat "$control/conffiles")', not '$expected_conffiles'"
for script in postinst prerm postrm; do
    [ -x "$control/$script" ] || fail "the maintainer script $script is missing or not executable"
    sh -n "$control/$script" || fail "the maintainer script $script does not parse"
done

depends=$(dpkg-deb --field "$deb" Depends)
for package in libodbc2 libodbcinst2 libqt6widgets6 adduser libsqliteodbc; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done

# The unit, the maintainer script and the logrotate rule name one working folder.
unit=$out/unit
mkdir -p "$unit"
dpkg-deb -x "$deb" "$unit"
work=$(sed -n 's/^WorkingDirectory=//p' "$unit$unitdir/huxhost.service")
grep -qx "work=$work" "$control/postinst" || fail "postinst makes another folder than $work"
grep -q "^$work/huxhost.log {" "$unit$logrotatedir/huxhost" || fail "the logrotate rule rotates another log than $work/huxhost.log"
grep -q "^ODBCSYSINI=$work\$" "$unit$confdir/huxhost.env" || fail "huxhost.env points ODBCSYSINI elsewhere than $work"
echo "package: $deb"
