#!/usr/bin/env bash
# Fails when a file under source/ includes a folder its layer may not use.
# The layers, lowest first; a folder may include itself and what is listed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

declare -A allowed=(
    [dsp]=""
    [state]=""
    [layout]=""
    [engines]="dsp state"
    [resources]="layout"
    [presets]="state"
    [session]="state presets"
    [core]="dsp engines state session"
    [gui]="core engines layout resources state"
    [editor]="core engines gui layout resources presets session state"
    [plugin]="core editor"
)

status=0
while IFS=: read -r file _ line; do
    from=$(cut -d/ -f2 <<< "$file")
    to=$(sed -E 's/^[^"]*"([a-z]+)\/.*/\1/' <<< "$line")
    [ "$to" = "$from" ] && continue
    if [ -z "${allowed[$from]+set}" ]; then
        echo "$file: folder $from has no layer in scripts/check-layers.sh" >&2
        status=1
    elif ! grep -qw -- "$to" <<< "${allowed[$from]}"; then
        echo "$file: $from may not include $to: $line" >&2
        status=1
    fi
done < <(git grep -n -E '^#include "[a-z]+/' -- 'source/*.h' 'source/*.cpp')

# The signal-processing layers use no JUCE module that draws or hosts, so that
# they can be built and tested without a window.
if git grep -n -E '^#include <juce_' -- source/dsp source/engines \
        | grep -v -E '<juce_(core|audio_basics|dsp)/'; then
    echo "dsp/ and engines/ may use only juce_core, juce_audio_basics and juce_dsp" >&2
    status=1
fi

# Nothing includes another target's source file.
if git grep -n -E '^#include ".*\.cpp"' -- source tests tools bench; then
    echo "a source file is included rather than linked" >&2
    status=1
fi
exit $status
