#!/usr/bin/env bash
# Builds fresh model databases with makedb in a temporary folder and checks them:
# the procedures (smoke.sql), the role the programs connect with, Cyrillic error texts
# through both client character sets, and the demo model (demo.sql).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=${1:-$(cd "$here/../.." && pwd)}
isql=$(command -v isql-fb || command -v isql)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() { echo "modeldb: $*" >&2; exit 1; }

# run <database> <expected marker> <isql args...>: the script must end with the marker
run() {
  local db=$1 marker=$2; shift 2
  local out
  if ! out=$("$isql" -q -bail "$@" "$db" 2>&1); then echo "$out" >&2; return 1; fi
  if echo "$out" | grep -q -E 'Statement failed|SQLSTATE'; then echo "$out" >&2; return 1; fi
  echo "$out" | grep -q "$marker" || { echo "$out" >&2; return 1; }
}

bash "$root/scripts/makedb" "$root/databases/model" "$tmp/bare.fdb" --no-demo
cp "$tmp/bare.fdb" "$tmp/smoke.fdb"
# The checks' shared start (T_FAIL, T_CHECK), then the checks.
printf "INPUT '%s';\nINPUT '%s';\n" "$here/checks.sql" "$here/smoke.sql" > "$tmp/smoke.sql"
run "$tmp/smoke.fdb" 'SMOKE OK' -ch UTF8 -user SYSDBA -i "$tmp/smoke.sql" || fail "procedure checks failed"

# The role alone lets a user read, write and draw identifiers through the procedures that
# own the generators; without it nothing is open.
cp "$tmp/bare.fdb" "$tmp/role.fdb"
echo "GRANT KRV_ROLE TO USER KRVUSER; COMMIT;" | "$isql" -q -bail -user SYSDBA "$tmp/role.fdb"
cat > "$tmp/role.sql" <<'SQL'
SELECT COUNT(*) FROM KRV3_GETMETAPROGRAMS;
SELECT * FROM GET_GEN_KRV_DE_ID;
SELECT * FROM KRV3_GENPLANS_ID;
SELECT COUNT(*) FROM krv3_vea_vtglinks lnk WHERE lnk.vtgidlink = 1;
SELECT OID, EDULEVELNAME FROM KRV3_CREATESUBJECT(NULL, 'Проба роли', 1, 1, 1);
EXECUTE PROCEDURE KRV3_DELETEVPTGSETBYSUBJECT(-1);
COMMIT;
SELECT 'ROLE OK' FROM RDB$DATABASE;
SQL
run "$tmp/role.fdb" 'ROLE OK' -ch UTF8 -user KRVUSER -role KRV_ROLE -i "$tmp/role.sql" \
  || fail "the role does not open what the programs use"
if out=$(echo "SELECT COUNT(*) FROM KRV3_GETMETAPROGRAMS;" | "$isql" -q -bail -user KRVUSER "$tmp/role.fdb" 2>&1) \
   && ! echo "$out" | grep -q 'no permission'; then
  fail "a user without the role can read the model"
fi

# What no program runs the role may not run either: set a generator back past the
# procedures that record what they hand out, call a helper on rows no caller checked, raise
# the model's exception itself, read a table no program's select names.
refused=("SELECT GEN_ID(GEN_KRV3_ITEM_ID, -5) FROM RDB\$DATABASE;"
         "SELECT GEN_ID(GEN_KRV_PLANS_ID, 0) FROM RDB\$DATABASE;"
         "SELECT CNT FROM KRV3_GETDELINKCOUNT(1);"
         "SELECT FULLNUM FROM KRV3_GETDEPLACE(1);"
         $'SET TERM ^ ;\nEXECUTE BLOCK AS BEGIN EXCEPTION KRV_ERROR; END^'
         "SELECT COUNT(*) FROM KRV3_VPTGCONCRETE;")
for sql in "${refused[@]}"; do
  out=$(printf '%s\n' "$sql" | "$isql" -q -user KRVUSER -role KRV_ROLE "$tmp/role.fdb" 2>&1) || true
  echo "$out" | grep -q 'no permission' || fail "the role may run what no program does: $sql: $out"
done

# A procedure's Cyrillic error text reaches the client intact in either character set.
want='Неизвестный вид списка: 9'
for cs in UTF8 WIN1251; do
  enc=UTF-8; [ "$cs" = WIN1251 ] && enc=CP1251
  out=$(echo "EXECUTE PROCEDURE KRV3_EXCHANGEPLACES(9, 1, 1, 2, 2);" \
        | "$isql" -q -ch "$cs" -user SYSDBA "$tmp/bare.fdb" 2>&1 | iconv -f "$enc" -t UTF-8) || true
  echo "$out" | grep -q -F "$want" || fail "error text garbled through -ch $cs: $out"
done

bash "$root/scripts/makedb" "$root/databases/model" "$tmp/demo.fdb"
run "$tmp/demo.fdb" 'DEMO OK' -ch UTF8 -user SYSDBA -i "$here/demo.sql" || fail "demo model checks failed"
echo "modeldb: all checks passed"
