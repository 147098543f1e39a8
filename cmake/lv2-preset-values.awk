# Adds the factory presets' parameter values to the presets JUCE 7.0.5's TTL
# writer lists in manifest.ttl. It lists each preset only by its program
# number, which the plug-in loads, so a host that shows or applies presets by
# their values alone finds nothing in them. The first program is "Default",
# the plug-in's defaults, which has no file; preset N is file N - 1.
# Variable: presets, the factory preset files in program order, separated
# by "|".
#
# The values are the ones the preset files hold, so nothing repeats them.
BEGIN {
    count = split (presets, files, "|")
    for (p = 1; p <= count; ++p)
    {
        values[p] = ""
        while ((getline line < files[p]) > 0)
        {
            if (line !~ /<PARAM id="[A-Za-z0-9]+" value="[-+0-9.eE]+"\/>/)
                continue
            id = line
            sub (/^.*<PARAM id="/, "", id)
            sub (/".*$/, "", id)
            value = line
            sub (/^.*value="/, "", value)
            sub (/".*$/, "", value)
            values[p] = values[p] "\t\t<" "PARAMETER_URI" id "> \"" value "\"^^xsd:float ;\n"
        }
        close (files[p])
    }
}

/^<.*:preset[0-9]+>$/ { preset = $0; sub (/^.*:preset/, "", preset); sub (/>$/, "", preset); preset = preset - 1 }

/^\tstate:state \[ <.*:Program> "[0-9]+"\^\^xsd:int ; \] \.$/ && preset in values {
    program = $0
    sub (/^\tstate:state \[ /, "", program)
    sub (/ ; \] \.$/, "", program)
    base = program
    sub (/^</, "", base)
    sub (/Program>.*$/, "", base)
    listed = values[preset]
    gsub (/PARAMETER_URI/, base, listed)
    print "\tstate:state ["
    print "\t\t" program " ;"
    printf "%s", listed
    print "\t] ."
    next
}
{ print }
