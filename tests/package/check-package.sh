#!/usr/bin/env bash
# Makes the Debian package from a finished build, as scripts/package.sh does,
# and checks it as a user's machine would meet it: every file in its place,
# nothing outside /usr, a valid desktop entry, no lintian error, and the
# stripped programs and plug-ins still working from the unpacked tree.
# Usage: check-package.sh BUILD-DIRECTORY BASSLINE-TOOL
set -euo pipefail
build="$1"
bassline="$2"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
deb="$build/package/grumvale_${version}_amd64.deb"
mkdir -p "$build/package"
rm -f "$deb"
cpack --config "$build/CPackConfig.cmake" > "$build/package/cpack.log" 2>&1 || { cat "$build/package/cpack.log"; exit 1; }
[ -f "$deb" ] || { echo "FAIL: cpack made no $deb"; exit 1; }
echo "== $deb"

expected=(
  /usr/lib/vst3/Grumvale.vst3/Contents/x86_64-linux/Grumvale.so
  /usr/lib/lv2/Grumvale.lv2/libGrumvale.so
  /usr/lib/lv2/Grumvale.lv2/manifest.ttl
  /usr/lib/lv2/Grumvale.lv2/dsp.ttl
  /usr/bin/Grumvale
  /usr/bin/grumvale-render
  /usr/share/applications/grumvale.desktop
  /usr/share/icons/hicolor/256x256/apps/grumvale.png
  /usr/share/man/man1/Grumvale.1.gz
  /usr/share/man/man1/grumvale-render.1.gz
  /usr/share/doc/grumvale/copyright
  /usr/share/doc/grumvale/changelog.gz
  /usr/share/doc/grumvale/OFL.txt
)
listing="$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||')"
for path in "${expected[@]}"; do
  grep -qxF "$path" <<< "$listing" || fail "missing $path"
done
outside="$(grep -v -e '^/$' -e '^/usr$' -e '^/usr/' <<< "$listing" || true)"
[ -z "$outside" ] || fail "files outside /usr: $outside"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = grumvale ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "architecture $(field Architecture)"
for library in libc6 libasound2; do
  field Depends | grep -q "$library" || fail "Depends lacks $library: $(field Depends)"
done

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

entry="$root/usr/share/applications/grumvale.desktop"
echo "== desktop-file-validate"
desktop-file-validate "$entry" || fail "desktop-file-validate"
exec_name="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
[ -x "$root/usr/bin/$exec_name" ] || fail "Exec=$exec_name is not in /usr/bin"
icon_name="$(sed -n 's/^Icon=//p' "$entry")"
[ -f "$root/usr/share/icons/hicolor/256x256/apps/$icon_name.png" ] || fail "Icon=$icon_name has no PNG"
file -b "$root/usr/share/icons/hicolor/256x256/apps/grumvale.png" | grep -q '^PNG image data, 256 x 256' \
  || fail "the icon is not a 256 x 256 PNG"

for binary in usr/bin/Grumvale usr/bin/grumvale-render usr/lib/lv2/Grumvale.lv2/libGrumvale.so \
              usr/lib/vst3/Grumvale.vst3/Contents/x86_64-linux/Grumvale.so; do
  file -b "$root/$binary" | grep -q ', stripped' || fail "$binary is not stripped"
done

echo "== the packaged grumvale-render through the packaged plug-ins"
"$bassline" "$root/in.wav" > /dev/null
render="$root/usr/bin/grumvale-render"
for format in vst3 lv2; do
  bundle="$root/usr/lib/$format/Grumvale.$format"
  "$render" --format "$format" --plugin "$bundle" --set bassStackMix=60 --set subEngineMix=40 \
      "$root/in.wav" "$root/out-$format.wav" || fail "rendering through $bundle"
  [ -s "$root/out-$format.wav" ] || fail "no output from $bundle"
done

echo "== the packaged application starts and keeps running"
mkdir "$root/home"
status=0
HOME="$root/home" timeout --kill-after=5 4 "$root/usr/bin/Grumvale" > "$root/app.log" 2>&1 || status=$?
# 124: still running when timeout ended it; 137: it needed the KILL signal.
[ "$status" -eq 124 ] || [ "$status" -eq 137 ] || fail "the packaged Grumvale ended by itself, status $status: $(cat "$root/app.log")"

echo "== lintian"
lintian --fail-on error "$deb" || fail "lintian reports errors"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the package holds every file and passes its checks"
