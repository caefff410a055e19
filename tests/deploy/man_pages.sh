#!/usr/bin/env bash
# Each installed program's man page names every command and option that its
# --help names, so that a new option cannot go undocumented there; and each
# page is one that man can lay out without a warning.
#   man_pages.sh DESTDIR BINDIR MANDIR
source "$(dirname "$0")/common.sh"
need_tool man
tree=$1 bindir=$tree$2 mandir=$tree$3

page_text() { zcat "$mandir/$1" | MANWIDTH=200 man --warnings -l - 2>&1; }

while read -r program page; do
    text=$(page_text "$page")
    if grep -q 'warning' <<<"$text"; then
        fail "man $page warns: $(grep warning <<<"$text")"
    fi
    usage=$("$bindir/$program" --help)
    for word in $(grep -oE -- '--[a-z][a-z-]+' <<<"$usage" | sort -u) \
        $(grep -oE "^  $program [a-z]+" <<<"$usage" | awk '{ print $2 }' | sort -u); do
        grep -qE -- "(^|[^a-z-])$word([^a-z-]|$)" <<<"$text" || fail "$page does not name $word, which $program --help names"
    done
done <<PAGES
huxhost man1/huxhost.1.gz
sl323check man1/sl323check.1.gz
PAGES
page_text man5/SL323.ini.5.gz | grep -q 'SOURCENAME' || fail "SL323.ini.5 does not lay out"
