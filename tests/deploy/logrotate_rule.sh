#!/usr/bin/env bash
# The installed logrotate rule, pointed at a log of the test's own folder and
# at the test's user: logrotate reads it, and a forced rotation moves the log
# away and leaves no empty log behind for huxhost to make again.
#   logrotate_rule.sh DESTDIR LOGROTATEDIR WORKDIR_OF_THE_SERVICE WORK
source "$(dirname "$0")/common.sh"
need_tool logrotate
tree=$1 rule=$tree$2/huxhost service_work=$3 work=$4

rm -rf "$work"
mkdir -p "$work"
chmod 0700 "$work"
[ -f "$rule" ] || fail "the logrotate rule is not installed at $rule"
grep -q "^$service_work/huxhost.log {" "$rule" || fail "the rule does not name $service_work/huxhost.log"
sed -e "s|^$service_work/|$work/|" -e "s|^\(\s*su\) .*|\1 $(id -un) $(id -gn)|" "$rule" >"$work/rule"
chmod 0644 "$work/rule"
echo "2027-01-02 10:00:00 a line of the host log" >"$work/huxhost.log"
logrotate --state "$work/state" --force "$work/rule" >"$work/logrotate.log" 2>&1 ||
    fail "logrotate: $(cat "$work/logrotate.log")"
[ -s "$work/huxhost.log.1" ] || fail "the log was not rotated to huxhost.log.1: $(ls "$work")"
[ ! -e "$work/huxhost.log" ] || fail "an empty huxhost.log was left behind"
