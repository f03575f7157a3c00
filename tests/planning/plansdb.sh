#!/usr/bin/env bash
# Runs the curriculum procedures of the model database against a fresh copy of the demo
# database: plansdb.sql (or the script given second, which prints the marker given third)
# raises at the first check that does not hold.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
template=${1:?model database template}
script=${2:-plansdb.sql}
marker=${3:-PLANS OK}
isql=$(command -v isql-fb || command -v isql)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$template" "$tmp/plans.fdb"
out=$("$isql" -q -bail -ch UTF8 -user SYSDBA -i "$here/$script" "$tmp/plans.fdb" 2>&1) || { echo "$out" >&2; exit 1; }
if echo "$out" | grep -q -E 'Statement failed|SQLSTATE' || ! echo "$out" | grep -q "$marker"; then
  echo "$out" >&2
  exit 1
fi
echo "$script: all checks passed"
