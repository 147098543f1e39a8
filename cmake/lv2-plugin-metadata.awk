# Completes what JUCE 7.0.5's TTL writer says of the plug-in (dsp.ttl) and its
# window (ui.ttl). Variables: class (the plug-in's LV2 class), license (a
# licence's URI).
#
# The writer puts the company's e-mail and website between angle brackets as
# they are; an address without a scheme is a relative URI, which resolves to a
# file in the bundle. An e-mail becomes a mailto: URI, anything else without a
# scheme is left out. It calls the plug-in a bare lv2:Plugin, which says
# nothing of what it does, and omits that it is a doap:Project, the subject
# doap:maintainer and doap:release describe.
function hasScheme(uri) { return uri ~ /^[A-Za-z][A-Za-z0-9+.-]*:/ }

/^\ta lv2:Plugin ;$/ { print "\ta " class ", doap:Project ;"; next }
/^\tdoap:name / { print; print "\tdoap:license <" license "> ;"; next }
/^\t\tfoaf:(mbox|homepage) <.*> ;$/ {
    uri = $0
    sub (/^[^<]*</, "", uri)
    sub (/> ;$/, "", uri)
    if (! hasScheme(uri) && $1 == "foaf:mbox" && uri ~ /^[^@ ]+@[^@ ]+$/)
        uri = "mailto:" uri
    if (hasScheme(uri))
        print "\t\t" $1 " <" uri "> ;"
    next
}

# The window's description lists the options interface, extension data it
# also lists as such, as an optional feature, and "no user resize", a feature,
# as extension data, where no host looks for it.
/^\t[a-z0-9]+:[A-Za-z]+$/ { predicate = $1 }
predicate == "lv2:optionalFeature" && /^\t\topts:interface ,$/ { next }
predicate == "lv2:extensionData" && /^\t\tui:noUserResize ,$/ { next }
{ print }
