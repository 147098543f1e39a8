#!/usr/bin/env bash
# The LV2 bundle's TTL as hosts and LV2's own tools read it: valid against the
# LV2 schemas, no URI resolving into the bundle but the files it names, and
# the maintainer, e-mail, licence, version and class where lilv finds them.
# Usage: check-lv2-metadata.sh BUNDLE PLUGIN-URI VERSION
set -euo pipefail
bundle="$(cd "$1" && pwd)"
uri="$2"
version="$3"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mapfile -t schemas < <(dpkg -L lv2-dev 2> /dev/null | grep '\.ttl$' || true)
[ ${#schemas[@]} -gt 0 ] || { echo "FAIL: no LV2 schemas; install lv2-dev"; exit 1; }

echo "== sord_validate"
# It exits with 1 when it finds any error, the accepted ones included.
report="$(sord_validate "${schemas[@]}" "$bundle"/*.ttl 2>&1 || true)"
grep -q '^Found [0-9]* errors' <<< "$report" || fail "sord_validate did not run: $report"
# Two kinds of error come from what JUCE writes and stay: it gives parameters
# the port properties "toggled" and "enumeration", and their groups, which LV2
# defines for ports only but hosts that group parameters read from them; and a
# preset's state holds the plug-in's own keys, which no schema defines.
unexpected="$(awk -v own="$uri:" '
    function accepted() {
        if (message == "Subject not in domain <http://lv2plug.in/ns/lv2core#Port>")
            return index(part[1], own) == 1 && (part[2] == "http://lv2plug.in/ns/lv2core#portProperty" \
                                                || part[2] == "http://lv2plug.in/ns/ext/port-groups#group")
        if (message == "Use of undefined property" || message ~ /^Property <[^>]*> has no label$/)
            return index(part[2], own) == 1
        return 0
    }
    function flush() {
        if (message != "" && ! accepted())
            print message ": " part[1] " " part[2] " " part[3]
        message = ""
    }
    /^Found [0-9]+ errors/ { flush(); next }
    /^error: / { flush(); message = substr($0, 8); parts = 0; next }
    NF { sub(/^ +/, ""); part[++parts] = $0 }
    END { flush() }' <<< "$report")"
[ -z "$unexpected" ] || fail "sord_validate:"$'\n'"$unexpected"

echo "== URIs that resolve into the bundle"
# Only the binaries and further TTL files are files of the bundle; any other
# relative URI (an empty e-mail or homepage, say) names a file by mistake.
for ttl in "$bundle"/*.ttl; do
  triples="$(sordi -i turtle -o ntriples "$ttl" "file://$ttl")" || { fail "sordi cannot read $ttl"; continue; }
  stray="$(grep -F '<file:' <<< "$triples" \
           | grep -v -E '> <http://(lv2plug.in/ns/lv2core#binary|www.w3.org/2000/01/rdf-schema#seeAlso)> <file:[^>]*> .$' \
           || true)"
  [ -z "$stray" ] || fail "$(basename "$ttl") names files:"$'\n'"$stray"
done

triples="$(sordi -i turtle -o ntriples "$bundle/dsp.ttl" "file://$bundle/dsp.ttl")"
plugin="<$uri>"
object() { awk -v s="$1" -v p="$2" '$1 == s && $2 == p { $1 = $2 = ""; sub(/^ +/, ""); sub(/ \.$/, ""); print }' <<< "$triples"; }
IFS=. read -r _ minor micro <<< "$version"
[ "$(object "$plugin" '<http://lv2plug.in/ns/lv2core#minorVersion>')" = "\"$minor\"^^<http://www.w3.org/2001/XMLSchema#integer>" ] \
  || fail "lv2:minorVersion is not $minor"
[ "$(object "$plugin" '<http://lv2plug.in/ns/lv2core#microVersion>')" = "\"$micro\"^^<http://www.w3.org/2001/XMLSchema#integer>" ] \
  || fail "lv2:microVersion is not $micro"
object "$plugin" '<http://usefulinc.com/ns/doap#license>' | grep -qE '^<https?://' || fail "no doap:license URI"

echo "== lv2info"
# Only this bundle and the schemas, whatever else the machine has installed.
path="$(mktemp -d)"
trap 'rm -rf "$path"' EXIT
ln -s "$bundle" "$path/"
for schema in $(printf '%s\n' "${schemas[@]}" | xargs -n1 dirname | sort -u); do ln -s "$schema" "$path/"; done
info="$(LV2_PATH="$path" lv2info "$uri" 2>&1)" || fail "lv2info: $info"
sed -n '1,/^\tPort 0:/p' <<< "$info" | head -n -1
field() { sed -n "s/^\t$1: *//p" <<< "$info"; }
[ "$(field Name)" = Grumvale ] || fail "name '$(field Name)'"
[ "$(field Class)" = "Pitch Shifter Plugin" ] || fail "class '$(field Class)'"
[ "$(field Author)" = Tarnwick ] || fail "author '$(field Author)'"
[ "$(field 'Author Email')" = mailto:packages@tarnwick.invalid ] || fail "e-mail '$(field 'Author Email')'"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all good"
