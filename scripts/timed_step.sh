#!/usr/bin/env bash
# Runs one step of `make test` and adds how long it took to the log; a failing step fails.
#
#   scripts/timed_step.sh <log> <step> <command>...
set -uo pipefail
log=$1
step=$2
shift 2
start=$(date +%s)
"$@"
status=$?
printf '%-16s %4d s%s\n' "$step" "$(($(date +%s) - start))" \
  "$([ "$status" -eq 0 ] || echo "  (failed: $status)")" >> "$log"
exit "$status"
