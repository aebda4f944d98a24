#!/usr/bin/env bash
# Every tool answers the same way: -h and --help print its usage ("usage: <tool> ...") on standard output,
# nothing on standard error, exit status 0; an unknown option prints a message on standard error only,
# exit status 2. One line per tool and case; exits 1 when any case fails.
#
#   tests/tools/check-help.sh TOOL...
set -uo pipefail

[[ $# -gt 0 ]] || { echo "usage: check-help.sh TOOL..." >&2; exit 2; }
out="$(mktemp)"
err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT

bad=0
for tool in "$@"; do
    name="$(basename "$tool")"
    # argument, wanted exit status, wanted on stdout (usage or nothing), wanted on stderr (nothing or something)
    for row in "--help 0 usage empty" "-h 0 usage empty" "--no-such-option 2 empty some"; do
        read -r arg wantStatus wantOut wantErr <<<"$row"
        # A tool that does not know the option may start its real work: it gets a minute.
        timeout 60 "$tool" "$arg" >"$out" 2>"$err" </dev/null
        status=$?
        problem=""
        [[ $status -eq $wantStatus ]] || problem+=" exit status $status, not $wantStatus;"
        case $wantOut in
        usage) [[ $(head -c 7 "$out") == "usage: " && $(head -n1 "$out") == *"$name"* ]] ||
            problem+=" standard output does not begin with 'usage: $name';" ;;
        empty) [[ ! -s $out ]] || problem+=" standard output is not empty;" ;;
        esac
        case $wantErr in
        empty) [[ ! -s $err ]] || problem+=" standard error is not empty: $(head -n1 "$err");" ;;
        some) [[ -s $err ]] || problem+=" nothing on standard error;" ;;
        esac
        if [[ -n $problem ]]; then
            printf 'FAIL %-9s %-17s%s\n' "$name" "$arg" "$problem"
            bad=1
        else
            printf 'ok   %-9s %s\n' "$name" "$arg"
        fi
    done
done
exit $bad
