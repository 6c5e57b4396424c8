#!/usr/bin/env bash
# The thumbnail as tumbler (Thunar's thumbnailer service) makes it: the
# programs installed into a scratch prefix, a session bus of our own that
# starts the real tumblerd, a thumbnail asked for over D-Bus, and a PNG of at
# most 128 x 128 in the thumbnail cache before a deadline. tumbler creates
# the output file itself and reads it back, so this fails when tisexport
# refuses or replaces that file.
# Usage: tumbler.sh BUILD_DIR MAKE_SAMPLE_PCX
set -euo pipefail
build=$1
make_sample=$2

tumblerd=$(ls /usr/lib/*/tumbler-1/tumblerd 2>/dev/null | head -n 1 || true)
for tool in dbus-run-session gdbus file; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done
[ -n "$tumblerd" ] || { echo "tumbler missing: skipped"; exit 77; }

fail() {
    echo "FAIL: $*"
    [ -f "$work/bus.log" ] && sed 's/^/  bus: /' "$work/bus.log"
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -f "$prefix/share/thumbnailers/tilvane.thumbnailer" ] || fail "no thumbnailer installed"
update-mime-database "$prefix/share/mime" 2>/dev/null || true

mkdir -p "$work/sets" "$work/home" "$work/tmp"
(cd "$work/sets" && "$make_sample" SAMPLE.PCX &&
    echo "Tumbler set" | DOSPC_HEADLESS=1 "$prefix/bin/slabrix" SAMPLE >/dev/null)
set_file=$work/sets/V01.TIS
uri="file://$set_file"

# The bus finds tumbler's own service file where Debian puts it; everything
# the service reads comes from the environment it inherits from the bus:
# the thumbnailers of our prefix alone (and the system's MIME database, by
# which gdk-pixbuf knows the PNG it reads back), our tisexport first on the
# PATH, a scratch home for the cache and a scratch folder for tumbler's
# output file.
mkdir -p "$work/system"
ln -s /usr/share/mime "$work/system/mime"
cat > "$work/bus.conf" <<END
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work/tmp</listen>
  <servicedir>/usr/share/dbus-1/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
END

cat > "$work/ask.sh" <<'END'
set -eu
gdbus call --session --dest org.freedesktop.thumbnails.Thumbnailer1 \
    --object-path /org/freedesktop/thumbnails/Thumbnailer1 \
    --method org.freedesktop.thumbnails.Thumbnailer1.Queue \
    "['$URI']" "['application/x-tilvane-tileset']" normal default 0 >/dev/null
# The service works after the call returns: wait for the cache's file.
deadline=$(( $(date +%s) + 60 ))
while [ "$(date +%s)" -lt "$deadline" ]; do
    for found in "$HOME"/.cache/thumbnails/normal/*.png; do
        [ -s "$found" ] && { echo "$found"; exit 0; }
    done
    sleep 0.2
done
echo "no thumbnail within 60 s" >&2
ls -laR "$HOME/.cache" >&2 2>/dev/null || true
exit 1
END

thumbnail=$(env -u XDG_CACHE_HOME -u DBUS_SESSION_BUS_ADDRESS \
    XDG_DATA_DIRS="$prefix/share:$work/system" PATH="$prefix/bin:/usr/bin:/bin" \
    HOME="$work/home" TMPDIR="$work/tmp" URI="$uri" \
    dbus-run-session --config-file="$work/bus.conf" -- sh "$work/ask.sh" 2>"$work/bus.log") ||
    fail "tumbler made no thumbnail"

read -r width height < <(file -b "$thumbnail" | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\).*/\1 \2/p')
[ -n "${width:-}" ] || fail "the thumbnail is no PNG: $(file -b "$thumbnail")"
{ [ "$width" -le 128 ] && [ "$height" -le 128 ] && [ "$width" -gt 0 ]; } ||
    fail "a thumbnail of $width x $height"
# tumbler's cache names the thumbnail by the MD5 of the set's URI.
expected=$(printf '%s' "$uri" | md5sum | cut -d' ' -f1).png
[ "$(basename "$thumbnail")" = "$expected" ] || fail "the thumbnail $thumbnail is not the set's"
echo "tumbler made a thumbnail of $width x $height: $thumbnail"
