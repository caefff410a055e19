#!/usr/bin/env bash
# systemd-analyze verify on the installed unit, pointed at the installed
# tree: verify needs the program that ExecStart names to exist.
#   service_unit.sh DESTDIR UNITDIR BINDIR WORK
source "$(dirname "$0")/common.sh"
need_tool systemd-analyze
tree=$1 unit=$tree$2/huxhost.service bindir=$3 work=$4

rm -rf "$work"
mkdir -p "$work"
[ -f "$unit" ] || fail "the unit is not installed at $unit"
grep -q "^ExecStart=$bindir/huxhost run " "$unit" || fail "ExecStart does not run $bindir/huxhost run"
sed "s|^ExecStart=$bindir/|ExecStart=$tree$bindir/|" "$unit" >"$work/huxhost.service"
if ! systemd-analyze verify --man=no "$work/huxhost.service" >"$work/verify.log" 2>&1; then
    fail "systemd-analyze verify: $(cat "$work/verify.log")"
fi
# verify reports a value it cannot parse as a warning only, with success.
if [ -s "$work/verify.log" ]; then
    fail "systemd-analyze verify warns: $(cat "$work/verify.log")"
fi
