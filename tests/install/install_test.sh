#!/bin/sh
# Installs a build into a scratch prefix, as an operator would install it,
# and checks the installed tree and real runs of the installed command:
#   install_test.sh CMAKE BUILD_DIR
# The runs use -i on a sample written by the installed kvtracegen, so they
# read nothing outside the prefix.
set -eu

cmake_command=$1
build_dir=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/kvlnscan-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/opt/kvlnscan"
failures=0

fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# Compares a file with the expected text given on standard input.
expect_file() {
    file=$1 what=$2
    cat >"$work/expected"
    if ! cmp -s "$work/expected" "$file"; then
        fail "$what differs from what was expected:"
        diff "$work/expected" "$file" >&2 || true
    fi
}

"$cmake_command" --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 || {
    cat "$work/install.log" >&2
    echo "FAILED: cmake --install" >&2
    exit 1
}

# The installed tree: the commands at the top, where kvlnscan keeps its
# files, the manual pages and the settings example, and nothing else. In
# particular no "kvlnscan.ini", which would switch plain runs to the CSV form.
(cd "$prefix" && find . -type f | sort) >"$work/installed"
expect_file "$work/installed" "the list of installed files" <<'EOF'
./kvlnreport
./kvlnscan
./kvlnscan.ini.sample
./kvtracegen
./share/bash-completion/completions/kvlnreport
./share/bash-completion/completions/kvlnscan
./share/bash-completion/completions/kvtracegen
./share/man/man1/kvlnreport.1
./share/man/man1/kvlnscan.1
./share/man/man1/kvtracegen.1
EOF
for command in kvlnscan kvlnreport kvtracegen; do
    [ -x "$prefix/$command" ] || fail "$command is not executable"
done
head -n 1 "$prefix/share/man/man1/kvlnscan.1" | grep -q '^\.TH KVLNSCAN 1 ' ||
    fail "kvlnscan.1 is not the manual page of kvlnscan"

"$prefix/kvtracegen" -o "$prefix/sample.trc" --demo || fail "kvtracegen --demo"

# Runs the installed command from another working directory; its files must
# still land beside it. Console output goes to $work/console.
run() {
    status=0
    (cd "$work" && "$prefix/kvlnscan" "$@") >"$work/console" || status=$?
}

success_console() {
    expect_file "$work/console" "console output of: $*" <<'EOF'
kvlnscan: progress +------------------+
kvlnscan: progress >>>>>>>>>>>>>>>>>>>> 100%
kvlnscan: success.
EOF
}

header='from [2026/12/01 08:00:00:000] to [2026/12/01 08:02:00:000]  (kvlnscan Ver 1.0 S)
---------------------------------------------------------------------------------'

run -a 198.51.100.20 -h db01 -o db01.csv -i "$prefix/sample.trc"
[ "$status" -eq 0 ] || fail "the run with -i exited with $status"
success_console "the run with -i"
expect_file "$prefix/db01.csv" "the output file of the run with -i" <<EOF
$header
2026/12/01 08:00:01:500,ICMP: db01(198.51.100.20): echo request timed out seq=102 after 1000 ms,
2026/12/01 08:00:04:500,[C] DOWN : db01(198.51.100.20): no answer for 3 polls,
2026/12/01 08:00:04:750,[T] - linkDown: db01 198.51.100.20( ifIndex=3 ) [AR=F] trap from agent,
2026/12/01 08:01:10:000,[T] - linkUp: db01 198.51.100.20( ifIndex=3 ) [AR=T:1] trap from agent,
2026/12/01 08:01:12:300,[C] UP : db01(198.51.100.20): status changed by poll. down for 68 s,
EOF
for left in "$prefix"/kvlnscan.lock "$prefix"/kvlnscan2*; do
    [ ! -e "$left" ] || fail "the run left $left behind"
done

# The settings example works as it stands once copied to "kvlnscan.ini":
# every mode it describes is read without a warning.
cp "$prefix/kvlnscan.ini.sample" "$prefix/kvlnscan.ini"
for mode in standard all text; do
    run -a 198.51.100.20 -h db01 -o "$mode.csv" -i "$prefix/sample.trc" -m "$mode"
    [ "$status" -eq 0 ] || fail "the run with -m $mode exited with $status"
    success_console "the run with -m $mode"
    sed -n 3p "$prefix/$mode.csv" >"$work/first-record"
    case $mode in
        standard) expected='2026/12/01 08:00:01:500,ICMP: db01(198.51.100.20): echo request timed out seq=102 after 1000 ms,' ;;
        all) expected='2026/12/01 08:00:01:500,0,0,0,kvpinger,0,0x0,2,71,ICMP: db01(198.51.100.20): echo request timed out seq=102 after 1000 ms,' ;;
        text) expected='ICMP: db01(198.51.100.20): echo request timed out seq=102 after 1000 ms,' ;;
    esac
    echo "$expected" | expect_file "$work/first-record" "the first record line of -m $mode"
done

# A plain run with no -i would read the monitor's trace directory; -v alone
# touches nothing and shows the version.
run -v
[ "$status" -eq 0 ] || fail "-v exited with $status"
expect_file "$work/console" "console output of -v" <<'EOF'
kvlnscan: progress +------------------+
kvlnscan: progress >>>>>>>>>>>>>>>>>>>> 100%
kvlnscan: kvlnscan Ver 1.0 S
EOF

# The installed kvlnreport reads what the installed kvlnscan wrote.
(cd "$work" && "$prefix/kvlnreport" "$prefix/db01.csv") >"$work/report" ||
    fail "kvlnreport on the output of the run with -i"
sed -n 1p "$work/report" | grep -qx "$prefix/db01.csv: db01(198.51.100.20), CSV form" ||
    fail "kvlnreport did not report db01: $(sed -n 1p "$work/report")"

# Each completion file, sourced by bash, completes its command.
for command in kvlnscan kvlnreport kvtracegen; do
    bash -c ". '$prefix/share/bash-completion/completions/$command'; complete -p $command" >/dev/null 2>&1 ||
        fail "the completion file of $command does not define its completion"
done
# kvlnreport's completion offers the zone names of the system's zone database after --tz.
zones=$(bash -c ". '$prefix/share/bash-completion/completions/kvlnreport'
    COMP_WORDS=(kvlnreport --tz Europe/Berl); COMP_CWORD=2; _kvlnreport; echo \"\${COMPREPLY[*]}\"")
[ "$zones" = "Europe/Berlin" ] || fail "kvlnreport --tz Europe/Berl completes to '$zones', not Europe/Berlin"

# bash-completion finds them under the prefix once XDG_DATA_DIRS names its
# share directory, as the README says, for a command started by its path.
if [ -f /usr/share/bash-completion/bash_completion ]; then
    for command in kvlnscan kvlnreport kvtracegen; do
        bash -c "export XDG_DATA_DIRS='$prefix/share':\${XDG_DATA_DIRS:-/usr/local/share:/usr/share}
            . /usr/share/bash-completion/bash_completion
            __load_completion '$prefix/$command' && complete -p $command" >/dev/null 2>&1 ||
            fail "bash-completion does not find the completion of $command under $prefix/share"
    done
fi

# The completions of the commands with a help offer every long option of its
# table ("  -h, --help", "      --json FILE").
for command in kvlnreport kvtracegen; do
    offered=$(bash -c ". '$prefix/share/bash-completion/completions/$command'
        COMP_WORDS=($command --); COMP_CWORD=1; _$command; printf '%s\n' \"\${COMPREPLY[@]}\"" 2>/dev/null) || true
    for option in $("$prefix/$command" --help | sed -n 's/^ \{2,6\}\(-[a-z], \)\{0,1\}\(--[a-z][a-z-]*\).*/\2/p'); do
        echo "$offered" | grep -qx -- "$option" || fail "the completion of $command does not offer $option"
    done
done

if [ "$failures" -ne 0 ]; then
    echo "install_test: $failures check(s) failed" >&2
    exit 1
fi
echo "install_test: the installed tree and its runs are as expected"
