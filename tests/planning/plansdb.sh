#!/usr/bin/env bash
# Runs a script of checks (plansdb.sql unless another is named) against a fresh copy of the
# demo model database: the script raises at the first check that does not hold and selects
# its marker ("PLANS OK" unless another is named) when all of them held. The checks' shared
# start (T_FAIL, T_CHECK) is read first, from tests/modeldb/checks.sql.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
template=${1:?model database template}
checks=${2:-plansdb.sql}
marker=${3:-PLANS OK}
isql=$(command -v isql-fb || command -v isql)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$template" "$tmp/plans.fdb"
printf "INPUT '%s';\nINPUT '%s';\n" "$here/../modeldb/checks.sql" "$here/$checks" > "$tmp/run.sql"
out=$("$isql" -q -bail -ch UTF8 -user SYSDBA -i "$tmp/run.sql" "$tmp/plans.fdb" 2>&1) || { echo "$out" >&2; exit 1; }
if echo "$out" | grep -q -E 'Statement failed|SQLSTATE' || ! echo "$out" | grep -q "$marker"; then
  echo "$out" >&2
  exit 1
fi
echo "$checks: all checks passed"
