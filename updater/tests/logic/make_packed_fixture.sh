#!/bin/sh
# make_packed_fixture.sh PLAIN PACKED [xz options...]
#
# Packs PLAIN the way the update server keeps its files, with xz as an LZMA encoder
# independent of ours: the tag "LZMA" and a zero byte, then the .lzma stream. xz writes
# "size unknown" into the stream header and ends the data with an end marker; the
# container needs the real unpacked size there, so it is filled in.
set -eu
plain=$1
packed=$2
shift 2
tmp="$packed.xz-tmp"
trap 'rm -f "$tmp"' EXIT

size=$(wc -c < "$plain")
xz --format=lzma --stdout "$@" -- "$plain" > "$tmp"
{
  printf 'LZMA\000'
  head -c 5 "$tmp"                      # properties and dictionary size
  n=$size
  for _ in 1 2 3 4 5 6 7 8; do          # unpacked size, 64-bit little-endian
    printf "\\$(printf '%03o' $((n % 256)))"
    n=$((n / 256))
  done
  tail -c +14 "$tmp"                    # the range-coded data
} > "$packed"
