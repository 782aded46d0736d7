#!/bin/sh
# Restarts another computer over SSH.
#
#   remote-restart -r -f -m \\NAME -c "comment"
#
# -r restart (required), -f force running programs to close, -m the computer
# (two leading backslashes, or one), -c a comment shown to its users.
# Prints nothing and exits 0 when the computer accepted the restart; otherwise
# prints one line saying what went wrong and exits non-zero:
#   2 bad arguments, 3 computer not reachable, 4 restart refused there.
#
# Environment (each also read under its older name TALLY_RESTART_..., which
# the TALLYLAMP_RESTART_... name overrides):
#   TALLYLAMP_RESTART_SSH_CONFIG   ssh configuration file to use (ssh -F)
#   TALLYLAMP_RESTART_USER         user to log in as (default: ssh's choice)
#   TALLYLAMP_RESTART_TIMEOUT      connect time-out in seconds (default 10)
#   TALLYLAMP_RESTART_COMMAND      command run there; the comment follows it as
#                                  one quoted argument (default: sudo -n shutdown -r now,
#                                  with -f: the same; shutdown always closes programs)

program=remote-restart

fail() {
    status=$1
    shift
    printf '%s: %s\n' "$program" "$*"
    exit "$status"
}

usage() {
    fail 2 "$1 (usage: $program -r [-f] -m \\\\NAME [-c \"comment\"])"
}

restart=
name=
have_name=
comment=
while [ $# -gt 0 ]; do
    case $1 in
    -r) restart=1 ;;
    -f) ;;
    -m)
        [ $# -ge 2 ] || usage "-m needs a computer name"
        name=$2
        have_name=1
        shift
        ;;
    -c)
        [ $# -ge 2 ] || usage "-c needs a comment"
        comment=$2
        shift
        ;;
    *) usage "unknown argument: $1" ;;
    esac
    shift
done

[ -n "$restart" ] || usage "only restarting (-r) is supported"
[ -n "$have_name" ] || usage "no computer given (-m)"

case $name in
'\\'*) name=${name#??} ;;
'\'*) name=${name#?} ;;
*) usage "computer name must begin with \\\\: $name" ;;
esac

# A host name for ssh: never an option, never anything the shell would read.
case $name in
'' | -* | *[!A-Za-z0-9._:-]*) usage "not a valid computer name: \\\\$name" ;;
esac

ssh_config=${TALLYLAMP_RESTART_SSH_CONFIG:-$TALLY_RESTART_SSH_CONFIG}
ssh_user=${TALLYLAMP_RESTART_USER:-$TALLY_RESTART_USER}
restart_command=${TALLYLAMP_RESTART_COMMAND:-$TALLY_RESTART_COMMAND}
timeout=${TALLYLAMP_RESTART_TIMEOUT:-${TALLY_RESTART_TIMEOUT:-10}}
case $timeout in
'' | *[!0-9]*) usage "TALLYLAMP_RESTART_TIMEOUT is not a number of seconds: $timeout" ;;
esac

# The comment reaches the far side's shell: quote it for that shell.
quoted_comment=\'$(printf '%s' "$comment" | sed "s/'/'\\\\''/g")\'
remote_command="${restart_command:-sudo -n shutdown -r now} $quoted_comment"

set -- -n -o BatchMode=yes -o ConnectTimeout="$timeout"
[ -z "$ssh_config" ] || set -- "$@" -F "$ssh_config"
[ -z "$ssh_user" ] || set -- "$@" -l "$ssh_user"

errors=$(ssh "$@" -- "$name" "$remote_command" 2>&1 >/dev/null)
status=$?
[ "$status" -eq 0 ] && exit 0

# Keep the last line ssh or the far side wrote; it names the cause.
detail=$(printf '%s\n' "$errors" | tr -d '\r' | sed '/^[[:space:]]*$/d' | tail -n 1)
if [ "$status" -eq 255 ]; then
    case $detail in
    *"Could not resolve"* | *"Name or service not known"*) reason="unknown computer" ;;
    *"Connection refused"*) reason="connection refused" ;;
    *"timed out"* | *"No route to host"* | *"Network is unreachable"*) reason="not reachable" ;;
    *"Permission denied"* | *"Host key verification failed"*) reason="access denied" ;;
    *) reason="cannot connect" ;;
    esac
    fail 3 "cannot restart \\\\$name: $reason${detail:+ ($detail)}"
fi
fail 4 "\\\\$name refused the restart (exit status $status)${detail:+: $detail}"
