#!/usr/bin/env bash
# The desktop files as a desktop uses them: the .desktop entry validates,
# the MIME type is found by glob in any case and by magic for a set without
# its suffix (and not for a picture), the thumbnailer's Exec line writes a
# PNG no larger than the size asked for, and the icons have their sizes,
# drawn in whole blocks.
# Usage: desktop.sh SOURCE_DIR BUILD_DIR SLABRIX MAKE_SAMPLE_PCX TISEXPORT
set -euo pipefail

source=$1
build=$2
slabrix=$3
make_sample=$4
tisexport=$5

for tool in desktop-file-validate update-mime-database gio file; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done

fail() {
    echo "FAIL: $*"
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

out=$(desktop-file-validate "$source/desktop/tilvane.desktop" 2>&1) ||
    fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"

# The type database of our XML alone, in a scratch data folder.
mkdir -p "$work/data/mime/packages" "$work/files"
cp "$source/desktop/tilvane.xml" "$work/data/mime/packages/"
XDG_DATA_DIRS="$work/data" update-mime-database "$work/data/mime" || fail "update-mime-database"

cd "$work/files"
"$make_sample" SAMPLE.PCX
echo "Desktop set" | DOSPC_HEADLESS=1 "$slabrix" SAMPLE >/dev/null
cp V01.TIS v02.tis
cp V01.TIS noext
cp SAMPLE.PCX picture
type_of() {
    GIO_USE_VFS=local XDG_DATA_HOME="$work/data" XDG_DATA_DIRS="$work/data" \
        gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
}
for name in V01.TIS v02.tis noext; do
    got=$(type_of "$name")
    [ "$got" = application/x-tilvane-tileset ] || fail "$name has the type '$got'"
done
got=$(type_of picture)
[ "$got" != application/x-tilvane-tileset ] || fail "a PCX picture is taken for a tile set"

# The thumbnailer's Exec line with its fields filled in, as a file manager
# runs it; tisexport found on the PATH, as TryExec names it.
exec_line=$(sed -n 's/^Exec=//p' "$source/desktop/tilvane.thumbnailer")
try_exec=$(sed -n 's/^TryExec=//p' "$source/desktop/tilvane.thumbnailer")
[ "$try_exec" = tisexport ] || fail "TryExec=$try_exec"
mkdir -p "$work/bin"
ln -s "$tisexport" "$work/bin/tisexport"
for size in 128 48 1000; do
    output="$work/thumb-$size.png"
    command=${exec_line//%s/$size}
    command=${command//%i/$work/files/V01.TIS}
    command=${command//%o/$output}
    PATH="$work/bin:$PATH" sh -c "$command" || fail "the thumbnailer's command: $command"
    read -r width height < <(file -b "$output" | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\).*/\1 \2/p')
    [ -n "$width" ] || fail "no PNG: $(file -b "$output")"
    limit=$((size < 640 ? size : 640))
    { [ "$width" -le "$size" ] && [ "$height" -le "$size" ] && [ "$width" -eq "$limit" ]; } ||
        fail "a thumbnail of $width x $height for size $size"
done

# Every installed size is there; each whole multiple of 16 is the 16 px
# drawing in whole blocks (nothing resampled), and 24 px a drawing of its own.
small="$build/desktop/16x16/tilvane.png"
for size in 16 24 32 48 64 128 256; do
    icon="$build/desktop/${size}x${size}/tilvane.png"
    file -b "$icon" | grep -q "PNG image data, $size x $size" || fail "icon $icon: $(file -b "$icon")"
    [ $((size % 16)) -eq 0 ] || continue
    command -v convert >/dev/null || continue
    blocks=$(convert "$small" -filter point -resize "${size}x${size}" -depth 8 RGBA:- | md5sum)
    [ "$blocks" = "$(convert "$icon" -depth 8 RGBA:- | md5sum)" ] ||
        fail "icon $icon is not the 16 px drawing in blocks of $((size / 16))"
done
echo "desktop files checked"
