# regfile.awk -- print one value from a Wine registry file (system.reg, user.reg).
#
#   REGFILE_KEY='Software\Wine\WineDbg' REGFILE_NAME=ShowCrashDialog LC_ALL=C awk -f regfile.awk user.reg
#
# The key comes from the environment, because awk -v would read escapes in
# it.  It is relative to the hive, with single backslashes; name "@" is the
# default value.  Both compare without regard to case, as Windows does.
# The data is printed as `reg query` shows it: strings as they are,
# REG_DWORD as 0x4d2, REG_MULTI_SZ as first\0second, hex data as DEADBEEF.
# Exit 0 when found, 1 when the key or value is missing.
#
# Format notes (Wine's registry files):
#   [Software\\Wine\\WineDbg] 1700000000     a key, then its modification time
#   #time=1d9...                            metadata, ignored
#   @="text"   "Name"="text"                 the default value, a named value
#   "N"=dword:000004d2   "N"=str(2):"..."    REG_DWORD; REG_EXPAND_SZ (str(7): REG_MULTI_SZ)
#   "N"=hex:de,ad,\                         binary (hex(N): other types), a line
#     be,ef                                 ending in a backslash goes on below
# Names and strings escape '\' and '"' (key names '[' and ']') with a
# backslash, control characters as \n \t \r ... or octal (\0), characters
# above 127 as \x followed by up to 4 hex digits.

function hexval(c) { return index("0123456789abcdef", tolower(c)) - 1 }

# One code point as UTF-8.
function utf8(cp) {
    if (cp < 128) return sprintf("%c", cp)
    if (cp < 2048) return sprintf("%c%c", 192 + int(cp / 64), 128 + cp % 64)
    return sprintf("%c%c%c", 224 + int(cp / 4096), 128 + int(cp / 64) % 64, 128 + cp % 64)
}

# Undo the escapes of s, which ends at `stop` (a quote or "]") or at its end.
# Sets `rest` to what follows the stop.  NUL stays "\0" when keepnul is set.
function unescape(s, stop, keepnul,    out, i, c, n, v, ctl, ctlcode) {
    out = ""
    ctl = "abtnvfre"
    for (i = 1; i <= length(s); i++) {
        c = substr(s, i, 1)
        if (c == stop) { rest = substr(s, i + 1); return out }
        if (c != "\\") { out = out c; continue }
        c = substr(s, ++i, 1)
        if (index(ctl, c)) {
            split("7 8 9 10 11 12 13 27", ctlcode, " ")
            out = out sprintf("%c", ctlcode[index(ctl, c)] + 0)
            continue
        }
        if (c ~ /[0-7]/) {
            v = 0
            for (n = 0; n < 3 && substr(s, i, 1) ~ /[0-7]/; n++) v = v * 8 + substr(s, i++, 1)
            i--
            out = out (v == 0 && keepnul ? "\\0" : sprintf("%c", v))
            continue
        }
        if (c == "x") {
            v = 0
            for (n = 0; n < 4 && substr(s, i + 1, 1) ~ /[0-9a-fA-F]/; n++) v = v * 16 + hexval(substr(s, ++i, 1))
            out = out utf8(v)
            continue
        }
        out = out c
    }
    rest = ""
    return out
}

function report(data,    t, h) {
    if (data ~ /^"/) { print unescape(substr(data, 2), "\"", 0); return }
    if (data ~ /^str\(7\):"/) {
        t = unescape(substr(data, 9), "\"", 1)
        while (t ~ /\\0$/) t = substr(t, 1, length(t) - 2)
        print t
        return
    }
    if (data ~ /^str\([0-9]+\):"/) { sub(/^str\([0-9]+\):"/, "", data); print unescape(data, "\"", 0); return }
    if (data ~ /^dword:/) {
        h = tolower(substr(data, 7))
        sub(/^0+/, "", h)
        print "0x" (h == "" ? "0" : h)
        return
    }
    if (data ~ /^hex(\([0-9a-f]+\))?:/) {
        sub(/^hex(\([0-9a-f]+\))?:/, "", data)
        gsub(/[, \\]/, "", data)
        print toupper(data)
        return
    }
    print data
}

BEGIN { want_key = tolower(ENVIRON["REGFILE_KEY"]); want_name = tolower(ENVIRON["REGFILE_NAME"]); inkey = 0; found = 0 }

# Join a hex value's continuation lines.
pending != "" { $0 = pending substr($0, match($0, /[^ ]/)); pending = "" }
/^"|^@/ && /\\$/ && /=hex/ { pending = substr($0, 1, length($0) - 1); next }

/^\[/ {
    inkey = (tolower(unescape(substr($0, 2), "]", 0)) == want_key)
    next
}

inkey && (/^"/ || /^@=/) {
    if (substr($0, 1, 1) == "@") { n = "@"; rest = substr($0, 2) }
    else n = unescape(substr($0, 2), "\"", 0)
    if (tolower(n) != want_name || substr(rest, 1, 1) != "=") next
    report(substr(rest, 2))
    found = 1
    exit
}

END { exit found ? 0 : 1 }
