#!/usr/bin/env bash
# Installs the dependencies, builds Grumvale in Release, installs Grumvale.vst3
# into ~/.vst3 and renders a demo bass line through the installed plug-in.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$build"

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Grumvale.vst3"
cp -r "$build/source/Grumvale_artefacts/Release/VST3/Grumvale.vst3" "$HOME/.vst3/"
echo "installed $HOME/.vst3/Grumvale.vst3"

demo="$root/out"
mkdir -p "$demo"
"$build/tools/grumvale-demo-bassline" "$demo/bassline.wav"
"$build/tools/grumvale-render" --plugin "$HOME/.vst3/Grumvale.vst3" \
    --set bassStackMix=60 --set subEngineMix=40 --set shakerMix=50 --set oversample=1 \
    "$demo/bassline.wav" "$demo/bassline-grumvale.wav"
echo "demo input:  $demo/bassline.wav"
echo "demo output: $demo/bassline-grumvale.wav"
