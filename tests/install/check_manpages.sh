#!/bin/sh
# Checks each manual page given with both formatters that read it on Debian:
# groff (behind man) must format it without a warning, and mandoc's linter
# must find nothing of level "warning" or above. Its "style" hints (an input
# line longer than 80 bytes, say) are left out: they do not change what the
# reader sees. Exits 77 (skipped) where either tool is not installed.
set -eu

for tool in groff:groff-base mandoc:mandoc; do
    if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
        echo "check_manpages: ${tool%%:*} is not installed (scripts/install-deps --test installs ${tool#*:})"
        exit 77
    fi
done

failures=0
# check CHECKER PAGE COMMAND...: reports what the command printed, if
# anything, or that it failed.
check() {
    checker=$1 page=$2
    shift 2
    findings=$("$@" 2>&1) || [ -n "$findings" ] || findings="it failed"
    if [ -n "$findings" ]; then
        echo "FAILED: $checker on $page:" >&2
        echo "$findings" >&2
        failures=$((failures + 1))
    fi
}

for page in "$@"; do
    check groff "$page" env LC_ALL=C.UTF-8 MANWIDTH=80 groff -man -Tutf8 -ww -z "$page"
    check mandoc "$page" mandoc -Tlint -W warning "$page"
done
[ "$failures" -eq 0 ] || exit 1
echo "check_manpages: $# page(s) format without warnings (groff, mandoc -Tlint)"
