#!/usr/bin/env bash
# Checks a cross-built DLL's export and import tables:
#   check_dll_tables.sh OBJDUMP DLL EXPECTED_EXPORTS [ORDINAL_ONLY_DLL...]
# - the exported names are exactly the lines of EXPECTED_EXPORTS;
# - every imported DLL is a Windows system DLL or one of ORDINAL_ONLY_DLL
#   (so no libgcc, libstdc++ or winpthread DLL has to ship beside it);
# - everything imported from an ORDINAL_ONLY_DLL is imported by ordinal alone.
set -euo pipefail

objdump=$1 dll=$2 expected=$3
shift 3
ordinal_only=("$@")
system_dlls="kernel32.dll user32.dll msvcrt.dll"

tables=$("$objdump" -p "$dll")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

exports=$(awk '/\[Ordinal\/Name Pointer\] Table/ {on = 1; next}
               on && NF == 0 {on = 0}
               on {print $NF}' <<<"$tables" | sort)
if ! diff <(sort "$expected") <(echo "$exports") >/dev/null; then
  fail "exported names differ from $expected:"
  diff <(sort "$expected") <(echo "$exports") || true
fi

# One line per import: "DLL<TAB>member name" (member "<none>" = by ordinal).
imports=$(awk '/DLL Name:/ {dll = $3; next}
               /^[[:space:]]*$/ {dll = ""}
               dll != "" && /^\t[0-9a-f]+\t/ {print dll "\t" $3}' <<<"$tables")
for name in $(cut -f1 <<<"$imports" | sort -u); do
  lower=${name,,}
  allowed=0
  [[ " $system_dlls " == *" $lower "* ]] && allowed=1
  for dll_name in "${ordinal_only[@]}"; do
    if [ "$lower" = "${dll_name,,}" ]; then
      allowed=1
      named=$(awk -F'\t' -v d="$name" '$1 == d && $2 != "<none>"' <<<"$imports")
      [ -z "$named" ] || fail "imported by name from $name: $(cut -f2 <<<"$named" | tr '\n' ' ')"
    fi
  done
  [ "$allowed" -eq 1 ] || fail "imports from $name, which is not a system DLL"
done
for dll_name in "${ordinal_only[@]}"; do
  grep -qi "DLL Name: $dll_name" <<<"$tables" || fail "imports nothing from $dll_name"
done

count=$(grep -c . <<<"$exports" || true)
if [ "$failures" -eq 0 ]; then
  echo "$(basename "$dll"): $count exports as expected; imports only from: $(cut -f1 <<<"$imports" | sort -u | tr '\n' ' ')"
fi
[ "$failures" -eq 0 ]
