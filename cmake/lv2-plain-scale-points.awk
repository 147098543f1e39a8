# JUCE 7.0.5 gives the scale points of an LV2 choice or toggle parameter the
# parameter's normalised value (k / (n - 1)), while the range, the default and
# every value the host and plug-in exchange are plain (0 to n - 1). A host
# would offer "4x" of four oversampling items as 0.67, which the plug-in reads
# as "2x". Such a parameter moves in whole steps, so its k-th point is its
# minimum plus k; anything else stops the build.
/lv2:minimum/    { minimum = $2 + 0 }
/lv2:maximum/    { maximum = $2 + 0 }
/lv2:scalePoint/ { point = 0; inScalePoints = 1 }
/rdf:value/ {
    sub (/rdf:value [^ ;]+/, "rdf:value " (minimum + point))
    point++
}
/^\t\] \.$/ && inScalePoints {
    if (minimum + point - 1 != maximum) {
        print "scale points do not step through " minimum " to " maximum > "/dev/stderr"
        exit 1
    }
    inScalePoints = 0
}
{ print }
