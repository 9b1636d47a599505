#!/usr/bin/env bash
# scripts/deps against stand-ins for dpkg, dpkg-query, apt-get and sudo (first on PATH), case by case:
#   installed  every package there    -> exit 0, apt-get never started
#   update-ok  packages missing       -> exit 0, update, then install of the missing ones
#   update-bad apt-get update fails   -> exit non-zero, nothing installed
#   install-bad apt-get install fails -> exit non-zero
#   scripts/deps_apt.sh SOURCE_DIR
set -uo pipefail
source=${1:?usage: deps_apt.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stubs=$work/bin
mkdir -p "$stubs"
# STUB_INSTALLED=all: every package queried is installed; none: none is.
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/sh
[ "$STUB_INSTALLED" = all ] || { echo "dpkg-query: no packages found" >&2; exit 1; }
for a in "$@"; do case $a in -*) ;; *) printf 'ii |%s\n' "$a" ;; esac; done
STUB
cat >"$stubs/dpkg" <<'STUB'
#!/bin/sh
[ "$STUB_INSTALLED" = all ]
STUB
cat >"$stubs/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >>"$STUB_LOG"
case " $* " in
  *" update "*) exit "$STUB_UPDATE_RC" ;;
  *" install "*) exit "$STUB_INSTALL_RC" ;;
esac
STUB
printf '#!/bin/sh\nexec "$@"\n' >"$stubs/sudo"
chmod +x "$stubs"/*

failures=0
# name installed update-rc install-rc expected-rc(0|fail) expected apt-get calls (| between them)
while read -r name installed update_rc install_rc want calls; do
  log=$work/$name.log
  : >"$log"
  out=$(PATH=$stubs:$PATH STUB_INSTALLED=$installed STUB_UPDATE_RC=$update_rc STUB_INSTALL_RC=$install_rc \
        STUB_LOG=$log "$source/scripts/deps" 2>&1)
  rc=$?
  got=$(awk '{ for (i = 1; i <= NF; i++) if ($i == "update" || $i == "install") { printf "%s|", $i; break } }' "$log")
  ok=1
  if [ "$want" = 0 ] && [ $rc -ne 0 ]; then ok=; fi
  if [ "$want" = fail ] && [ $rc -eq 0 ]; then ok=; fi
  [ "${got:--}" = "$calls" ] || ok=
  if [ "$name" = update-ok ] && ! grep -q "install .*xvfb" "$log"; then ok=; fi
  if [ -n "$ok" ]; then
    echo "ok   $name (exit $rc, apt-get: ${got:-none})"
  else
    echo "FAIL $name: exit $rc (want $want), apt-get: '${got}' (want '${calls}')"
    echo "$out" | sed 's/^/     /'
    failures=$((failures + 1))
  fi
done <<'CASES'
installed   all  0   0 0    -
update-ok   none 0   0 0    update|install|
update-bad  none 100 0 fail update|
install-bad none 0   100 fail update|install|
CASES
exit $((failures > 0))
