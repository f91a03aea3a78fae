#!/usr/bin/env bash
# What a build gets when nobody sets its TLS values: TLS required, the clock read over https and
# the local auction house's CA from where only root may change it. With TLS required an http://
# clock address stops the configuration; a build that allows clear text may keep one.
#   deployment_defaults_test.sh SOURCE_DIR
set -euo pipefail
src=$1
fail() { echo "FEHLER: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A value of the generated header, its hex escapes turned back into text.
value() {
  sed -n "s/.*$1 = \\(.*\\);/\\1/p" "$tmp/generated/tellvaro/deployment.h" |
    { grep -o 'x[0-9a-f][0-9a-f]' || true; } | tr -d x | xxd -r -p
}
configure() { (cd "$tmp" && cmake "$@" -P "$src/cmake/Deployment.cmake") >"$tmp/out.txt" 2>&1; }

configure || fail "die Vorgaben lassen sich nicht konfigurieren: $(cat "$tmp/out.txt")"
grep -q 'kTlsRequired = true;' "$tmp/generated/tellvaro/deployment.h" || fail "TLS ist nicht verlangt"
[ "$(value kWebUrl)" = https://127.0.0.42/ ] || fail "Uhr: $(value kWebUrl)"
[ "$(value kTlsCaFile)" = /var/lib/tellvaro-auction-house/tls/ca.crt ] || fail "CA: $(value kTlsCaFile)"

if configure -DTELLVARO_WEB_URL=http://127.0.0.42/; then
  fail "eine http://-Uhr wird bei verlangtem TLS angenommen"
fi
grep -q 'must begin with https://' "$tmp/out.txt" || fail "ohne Begründung: $(cat "$tmp/out.txt")"

configure -DTELLVARO_WEB_URL=http://127.0.0.42/ -DTELLVARO_TLS_REQUIRED=OFF ||
  fail "ein Build, der Klartext erlaubt, nimmt die http://-Uhr nicht: $(cat "$tmp/out.txt")"
grep -q 'kTlsRequired = false;' "$tmp/generated/tellvaro/deployment.h" || fail "OFF kommt nicht an"
echo "Vorgaben der Installation: in Ordnung."
