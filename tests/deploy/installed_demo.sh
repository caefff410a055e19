#!/usr/bin/env bash
# Runs the example network and replay from the installed tree alone into an
# SQLite SL 323 database, in a working folder made as the maintainer script
# makes the service's: the installed ODBC lists, the installed schema and
# the example settings. The installed check passes it, and rows reach every
# table that the examples feed.
#   installed_demo.sh DESTDIR WORK BINDIR PRIVATE_LIBDIR DATADIR DOCDIR
source "$(dirname "$0")/common.sh"
need_tool sqlite3
tree=$1 work=$2 bindir=$tree$3 libdir=$tree$4 datadir=$tree$5 docdir=$tree$6

rm -rf "$work"
mkdir -p "$work"
cd "$work"
cp "$datadir/odbcinst.ini" "$datadir/odbc.ini" .
cat >>odbc.ini <<INI
[SL323]
Driver=SQLite3
Database=$work/SL323.db
INI
sqlite3 SL323.db <"$datadir/schema/sqlite/sl323_type1.sql"
awk '$1 == "RTU" { printf "INSERT INTO ST_STBPRP_B (STCD, STNM) VALUES (%c%s%c, %cstation%c);\n", 39, $2, 39, 39, 39 }' \
    "$docdir/examples/network.txt" | sqlite3 SL323.db
sed -e 's/^PRENAME=.*/PRENAME=/' -e 's/^USER=.*/USER=/' -e 's/^PASSWORD=.*/PASSWORD=/' \
    "$docdir/examples/SL323.ini" >SL323.ini
chmod 600 SL323.ini

export ODBCSYSINI=$work ODBCINI=$work/odbc.ini
"$bindir/sl323check" --network "$docdir/examples/network.txt" >check.out 2>&1 ||
    fail "sl323check of the folder failed: $(cat check.out)"

# The plug-in's stop writes what is queued: no wait after the last batch.
env -u DISPLAY "$bindir/huxhost" run "$libdir/HUXEXTDB_SL323.so" --network "$docdir/examples/network.txt" \
    --replay "$docdir/examples/replay.txt" --linger 0 >run.out 2>&1 ||
    fail "huxhost run failed ($?): $(cat run.out)"

rows() { sqlite3 SL323.db "SELECT COUNT(*) FROM $1"; }
# The examples feed three five-minute times; every batch reaches its table.
expected_rows="ST_PPTN_R 6
ST_RIVER_R 6
ST_RSVR_R 3
ST_PUMP_R 3
ST_WAS_R 3
ST_V_R 3"
while read -r table count; do
    [ "$(rows "$table")" = "$count" ] ||
        fail "$table holds $(rows "$table") rows, not $count; host log: $(cat huxhost.log 2>/dev/null)"
done <<<"$expected_rows"
! grep -E 'Error|hint|cannot' huxhost.log || fail "the host log reports failures: $(cat huxhost.log)"
[ -f SLData/SL_1204.MDB ] || fail "no station cache for 1204 in SLData: $(ls SLData)"
