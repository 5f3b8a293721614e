#!/bin/sh
# Formats each manual page given and fails on any warning of the formatter.
# Exits 77 (skipped) where groff is not installed.
set -eu

if ! command -v groff >/dev/null 2>&1; then
    echo "check_manpages: groff is not installed (apt-get install groff-base)"
    exit 77
fi
failures=0
for page in "$@"; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 groff -man -Tutf8 -ww -z "$page" 2>&1) || {
        echo "FAILED: groff could not format $page" >&2
        failures=$((failures + 1))
        continue
    }
    if [ -n "$warnings" ]; then
        echo "FAILED: $page:" >&2
        echo "$warnings" >&2
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "check_manpages: $# page(s) format without warnings"
