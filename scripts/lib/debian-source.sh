# Debian source packages for the scripts that build libraries themselves (scripts/setup-windows,
# scripts/setup-fuzz). Source this file; it defines functions only.
#
# - ensure_deb_src_entries: one deb-src entry for each of the machine's Debian deb entries (same archive,
#   suites, components and key), in /etc/apt/sources.list.d/marvex-deb-src.sources; refreshes apt's
#   lists when it changes them.
# - debian_source_dscs SOURCE...: the .dsc file name of each source package (its version), one a line;
#   refreshes apt's lists once when some are missing, fails when they stay missing.
# - unpack_debian_source FOLDER SOURCE LOG: unpacks the source package (patches applied) into FOLDER and
#   prints the unpacked folder; apt-get's output goes to LOG.
#
# Messages go to standard error, prefixed with the calling script's name.

debian_say() { echo "${0##*/}: $*" >&2; }
debian_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
debian_lists_updated=no
debian_update_lists() {
  debian_as_root apt-get update -qq >/dev/null
  debian_lists_updated=yes
}

debian_codename() {
  (. /etc/os-release && echo "${VERSION_CODENAME:-}")
}

# One deb-src stanza for every enabled deb entry of this Debian release (deb822 .sources files and
# one-line .list entries alike); other vendors' repositories are left out.
debian_deb_src_stanzas() {
  local codename=$1 src_list=$2
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$src_list" ] || continue
    awk -v RS= -v codename="$codename" '
      {
        types = ""; uris = ""; suites = ""; comps = ""; key = ""; enabled = "yes"
        n = split($0, lines, "\n")
        for (i = 1; i <= n; i++) {
          line = lines[i]
          if (line ~ /^#/) continue
          field = tolower(substr(line, 1, index(line, ":") - 1)); value = substr(line, index(line, ":") + 1)
          gsub(/^[ \t]+|[ \t]+$/, "", value)
          if (field == "types") types = value
          else if (field == "uris") uris = value
          else if (field == "suites") suites = value
          else if (field == "components") comps = value
          else if (field == "signed-by") key = value
          else if (field == "enabled") enabled = tolower(value)
        }
        if (enabled == "no" || (" " types " ") !~ / deb / || (" " suites) !~ (" " codename)) next
        printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n", uris, suites, comps
        if (key != "") printf "Signed-By: %s\n", key
        printf "\n"
      }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v codename="$codename" '
      $1 == "deb" {
        opts = ""; i = 2
        if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
        if ($(i + 1) !~ ("^" codename)) next
        gsub(/^ \[|\]$/, "", opts)
        comps = ""; for (j = i + 2; j <= NF && $j !~ /^#/; j++) comps = comps (comps == "" ? "" : " ") $j
        printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n", $i, $(i + 1), comps
        if (match(opts, /signed-by=[^ ]+/)) printf "Signed-By: %s\n", substr(opts, RSTART + 10, RLENGTH - 10)
        printf "\n"
      }' "$f"
  done
}

ensure_deb_src_entries() {
  local codename src_list=/etc/apt/sources.list.d/marvex-deb-src.sources wanted
  codename=$(debian_codename)
  [ -n "$codename" ] || { debian_say "cannot tell the Debian release from /etc/os-release"; return 1; }
  wanted=$(debian_deb_src_stanzas "$codename" "$src_list")
  [ -n "$wanted" ] || { debian_say "no Debian deb entry found under /etc/apt to mirror as deb-src"; return 1; }
  if [ "$(cat "$src_list" 2>/dev/null)" != "$wanted" ]; then
    debian_say "adding deb-src entries ($src_list)"
    printf '%s\n' "$wanted" | debian_as_root tee "$src_list" >/dev/null
    debian_update_lists
  fi
}

debian_list_dscs() {
  apt-get source --print-uris -qq "$@" 2>/dev/null | awk '{ gsub(/\x27/, "", $2) } $2 ~ /\.dsc$/ { print $2 }'
}
debian_source_dscs() {
  local dscs
  dscs=$(debian_list_dscs "$@" || true)
  if [ "$(printf '%s\n' "$dscs" | grep -c .)" -ne $# ] && [ "$debian_lists_updated" = no ]; then
    debian_update_lists
    dscs=$(debian_list_dscs "$@" || true)
  fi
  if [ "$(printf '%s\n' "$dscs" | grep -c .)" -ne $# ]; then
    debian_say "apt-get source cannot find all of: $* (found: $(echo $dscs))"
    return 1
  fi
  printf '%s\n' "$dscs"
}

unpack_debian_source() {
  local folder=$1 request=$2 log=$3 name=${2%%/*} dir
  (cd "$folder" && apt-get source -qq "$request" >"$log" 2>&1) || {
    cat "$log" >&2
    debian_say "apt-get source $request failed"
    return 1
  }
  dir=$(find "$folder" -mindepth 1 -maxdepth 1 -type d -name "$name-*" | head -n1)
  [ -n "$dir" ] || { debian_say "no source folder for $request"; return 1; }
  echo "$dir"
}
