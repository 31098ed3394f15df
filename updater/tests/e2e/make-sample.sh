#!/usr/bin/env bash
# make-sample.sh OUT PATCHLING_EXE EDITOR_EXE
#
# Makes a sample Reelsmith installation at version 1.0 (OUT/installed) and the files
# of its 1.1 release (OUT/release) with release notes (OUT/notes.txt): a module with
# a version resource, an .ini, a .chm, a file in Language\, a module in a subfolder,
# and a newer Patchling.exe. The installation gets the stand-in editor beside it.
set -euo pipefail
out=$1
patchling=$2
editor=$3
version_resource=$(cd "$(dirname "$0")/../../.." && pwd)/cmake/VersionResource.cmake
rm -rf "$out"
mkdir -p "$out/installed/Language" "$out/installed/Plugins" "$out/release/Language" \
         "$out/release/Plugins" "$out/modules"

# A module whose version resource says FileVersion "a, b, c, d" (text and numbers).
module() {
  local name=$1 version=$2 target=$3
  local commas=${version//./, }
  local src=$out/modules/$name-$version
  cmake -DOUT="$src.rc" -DFILE_VERSION="$commas" -DFILETYPE=2 \
    "-DSTRINGS=FileDescription=Reelsmith $name;ProductVersion=$commas" -P "$version_resource"
  # Some code and data, so the module is more than its headers.
  printf 'const char table[8192] = "%s %s";\nint effect(int x) { return x * 3 + table[x & 7]; }\n' \
    "$name" "$version" >"$src.c"
  x86_64-w64-mingw32-windres -O coff -i "$src.rc" -o "$src.res"
  x86_64-w64-mingw32-gcc -O2 -shared -nostdlib -Wl,-e,0 -o "$target" "$src.c" "$src.res"
}

# A help file: the version marker lies after byte 256, as in a compiled help file.
chm() {
  { head -c 300 /dev/zero | tr '\0' 'I'; printf '@version@%s\0' "$1"; head -c 4000 /dev/zero; } >"$2"
}

for side in installed release; do
  if [ $side = installed ]; then v=1.0.0.0; else v=1.1.0.0; fi
  module Effects "$v" "$out/$side/Effects.dll"
  module Blur "$v" "$out/$side/Plugins/Blur.dll"
  printf '[Reelsmith]\r\nversion=%s\r\nTheme=Dark\r\n' "$v" >"$out/$side/Reelsmith.ini"
  printf '[Language]\r\nversion=%s\r\nName=English\r\n' "$v" >"$out/$side/Language/English.ini"
  chm "$v" "$out/$side/help.chm"
done

# Patchling itself: the release carries a copy whose version strings say 1.2.
cp "$patchling" "$out/installed/Patchling.exe"
cp "$editor" "$out/installed/Reelsmith.exe"
perl -pe 's/1\x00,\x00 \x001\x00,\x00 \x000\x00,\x00 \x000\x00/1\x00,\x00 \x002\x00,\x00 \x000\x00,\x00 \x000\x00/g' \
  "$patchling" >"$out/release/Patchling.exe"
cmp -s "$patchling" "$out/release/Patchling.exe" && { echo "make-sample: version not found in $patchling" >&2; exit 1; }

cat >"$out/notes.txt" <<'NOTES'
Reelsmith 1.1 brings faster effects and a sharper blur.
[Files]
Effects.dll: Effects render twice as fast.
Plugins/Blur.dll: The blur keeps edges sharp.
Language/English.ini: Texts for the new effects.
Patchling.exe: The updater shows the time left.
NOTES
