#!/usr/bin/env bash
# prepare.sh SAMPLE WWW PATCHLING_EXE EDITOR_EXE PUBLISHER PRIVATE_KEY
#
# Makes the sample installation and release (make-sample.sh) in SAMPLE, publishes the
# release signed with PRIVATE_KEY into WWW/good/patchling, and three spoiled copies:
#   WWW/tampered-file      a packed file changed after publishing
#   WWW/forged-digest      a file's SHA-256 changed in the manifest, which is signed
#                          again: the MD5 still matches the file
#   WWW/tampered-manifest  the signed manifest changed by one byte
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sample=$1 www=$2 patchling=$3 editor=$4 publisher=$5 key=$6

"$here/make-sample.sh" "$sample" "$patchling" "$editor"
rm -rf "$www" && mkdir -p "$www/good"
"$publisher" publish --release "$sample/release" --flavour rsm --notes "$sample/notes.txt" \
  --key "$key" --out "$www/good/patchling" >/dev/null

manifest=patchling/rsm.php

cp -r "$www/good" "$www/tampered-file"
packed=$www/tampered-file/patchling/rsm/Effects.dll.zip
size=$(stat -c %s "$packed")
printf '\x5a' | dd of="$packed" bs=1 seek=$((size / 2)) conv=notrunc status=none

cp -r "$www/good" "$www/forged-digest"
# The SHA-256 of the first section (Effects.dll) becomes that of other bytes; the
# signature line is made again over the whole manifest without it.
forged=$www/forged-digest/$manifest
perl -0pi -e 's/(\[Item\]\r\nFile=Effects\.dll\r\n(?:[^\[]*?)SHA256=)[0-9A-F]{64}/$1 . ("AB" x 32)/e' "$forged"
grep -q "SHA256=$(printf 'AB%.0s' $(seq 32))" "$forged"
perl -0ne 'print join("", grep { !/^Signature=/ } split(/(?<=\r\n)/, $_))' "$forged" >"$forged.unsigned"
signature=$(openssl dgst -sha256 -sign "$key" -binary "$forged.unsigned" | base64 -w0)
SIGNATURE=$signature perl -0pe 's/(\@RSM Update\@\r\n.*?\@RSM Update\@\r\n)/$1Signature=$ENV{SIGNATURE}\r\n/s' \
  "$forged.unsigned" >"$forged"
rm "$forged.unsigned"

cp -r "$www/good" "$www/tampered-manifest"
perl -0pi -e 's/faster effects/fastex effects/' "$www/tampered-manifest/$manifest"
cmp -s "$www/good/$manifest" "$www/tampered-manifest/$manifest" && { echo "prepare: manifest unchanged" >&2; exit 1; }
exit 0
