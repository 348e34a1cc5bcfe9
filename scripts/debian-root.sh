# Sourced by the scripts that make a fresh Debian root (fresh-check.sh, package-check.sh).

# The host's Debian entries in deb822 form, deb only, as a stock Debian 12 image has them:
# Types, URIs, Suites, Components and Signed-By of every entry for $suite and its updates
# (-updates, -security), so that the root gets the same archive as the host.
host_debian_entries() {
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk -v suite="$suite" '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && suites ~ ("(^| )" suite "(-[a-z]+)?( |$)") && uris != "") {
                    print "Types: deb"; print "URIs: " uris; print "Suites: " suites
                    print "Components: " components
                    if (signed != "") print "Signed-By: " signed
                    print ""
                }
                types = uris = suites = components = signed = ""
            }
            /^[ \t]*$/ { flush(); next }
            /^#/ { next }
            { key = tolower($1); sub(/^[^:]*:[ \t]*/, "") }
            key == "types:" { types = $0 } key == "uris:" { uris = $0 } key == "suites:" { suites = $0 }
            key == "components:" { components = $0 } key == "signed-by:" { signed = $0 }
            END { flush() }' "$file"
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk -v suite="$suite" '
            $1 == "deb" {
                i = 2
                if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                if ($(i + 1) !~ ("^" suite "(-[a-z]+|/updates)?$")) next
                components = ""
                for (j = i + 2; j <= NF; j++) components = components (components == "" ? "" : " ") $j
                print "Types: deb"; print "URIs: " $i; print "Suites: " $(i + 1)
                print "Components: " components; print ""
            }' "$file"
    done
}

# Mounts into the root $target and notes the mount in the array `mounted`, for the cleanup to
# undo in reverse.
mount_in() { # type-or-bind source dir
    mkdir -p "$target$3"
    if [ "$1" = bind ]; then mount --bind "$2" "$target$3"; else mount -t "$1" "$2" "$target$3"; fi
    mounted+=("$target$3")
}
