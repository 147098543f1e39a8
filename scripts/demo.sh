#!/usr/bin/env bash
# Installs the dependencies, builds Grumvale in Release, installs Grumvale.vst3
# into ~/.vst3, Grumvale.lv2 into ~/.lv2 and the standalone application into
# ~/.local/bin, and renders a demo bass line through the installed VST3 and LV2.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$build"

artefacts="$build/source/Grumvale_artefacts/Release"
install_artefact() {  # artefact, destination folder
  mkdir -p "$2"
  rm -rf "$2/$(basename "$1")"
  cp -r "$1" "$2/"
  echo "installed $2/$(basename "$1")"
}
install_artefact "$artefacts/VST3/Grumvale.vst3" "$HOME/.vst3"
install_artefact "$artefacts/LV2/Grumvale.lv2" "$HOME/.lv2"
install_artefact "$artefacts/Standalone/Grumvale" "$HOME/.local/bin"

demo="$root/out"
mkdir -p "$demo"
"$build/tools/grumvale-demo-bassline" "$demo/bassline.wav"
settings=(--set bassStackMix=60 --set subEngineMix=40 --set shakerMix=50 --set oversample=1)
"$build/tools/grumvale-render" --plugin "$HOME/.vst3/Grumvale.vst3" "${settings[@]}" \
    "$demo/bassline.wav" "$demo/bassline-grumvale.wav"
"$build/tools/grumvale-render" --format lv2 --plugin "$HOME/.lv2/Grumvale.lv2" "${settings[@]}" \
    "$demo/bassline.wav" "$demo/bassline-grumvale-lv2.wav"
echo "demo input:  $demo/bassline.wav"
echo "demo output: $demo/bassline-grumvale.wav (VST3), $demo/bassline-grumvale-lv2.wav (LV2)"
