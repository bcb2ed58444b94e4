# Doxygen input filter for the public headers: their comments are plain // comments written for a
# reader of the header, so this turns them into documentation comments on the fly, without
# changing the headers themselves.
#  - The opening comment after `#pragma once` becomes the file's description (the module pages
#    put each file in its library's group).
#  - A block of // lines directly above a declaration documents that declaration. A block
#    followed by a blank line, a preprocessor line or a closing brace is a section note and stays
#    a plain comment.
#  - A trailing // comment after a member or an enumerator (a line ending in ; or ,) documents
#    that member, and // lines indented under it continue it.
# Line numbers are kept: every input line gives exactly one output line.

function flush(next_line,    i, doc) {
    doc = !(next_line ~ /^[ \t]*$/ || next_line ~ /^[ \t]*#/ || next_line ~ /^[ \t]*}/)
    for (i = 1; i <= n; i++) {
        line = buf[i]
        if (doc)
            sub(/\/\//, "///", line)
        print line
    }
    n = 0
}

BEGIN { n = 0; state = "start"; trailing_indent = -1 }

{
    raw = $0
    if (state == "start") {
        if (raw ~ /^#pragma once/) {
            print "/// @file"
            state = "opening"
        } else {
            print raw
        }
        next
    }
    if (state == "opening") {
        if (raw ~ /^\/\//) {
            sub(/^\/\//, "///", raw)
            print raw
            next
        }
        state = "body"
    }
    # A whole-line comment.
    if (raw ~ /^[ \t]*\/\//) {
        if (trailing_indent >= 0 && n == 0) {
            match(raw, /^[ \t]*/)
            if (RLENGTH > trailing_indent) {
                line = raw
                sub(/\/\//, "///<", line)
                print line
                next
            }
        }
        trailing_indent = -1
        buf[++n] = raw
        next
    }
    flush(raw)
    trailing_indent = -1
    # A trailing comment after a member or an enumerator, outside any string or character literal.
    pos = index(raw, "//")
    if (pos > 0) {
        code = substr(raw, 1, pos - 1)
        if (code !~ /["']/ && code ~ /[;,][ \t]*$/ && substr(raw, pos + 2, 1) != "/") {
            print code "///< " substr(raw, pos + 2)
            trailing_indent = pos - 1
            next
        }
    }
    print raw
}

END { flush("") }
