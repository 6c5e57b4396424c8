#!/usr/bin/env bash
# Builds the Debian package from the build folder with CPack, into a scratch
# folder, and checks it as a user and a distribution would: it holds every
# file the install rules install (man pages and changelog compressed), its
# binaries are stripped, its Depends names the libraries the programs open
# with dlopen, it unpacks into programs that run (installed_programs.sh),
# apt resolves its dependencies, and lintian finds no error and no warning
# that the README does not name.
# Usage: package.sh BUILD_DIR SOURCE_DIR MAKE_SAMPLE_PCX X11_PIXEL
set -euo pipefail

build=$1
source=$2
make_sample=$3
pixel=$4

for tool in cpack dpkg-deb dpkg-shlibdeps fakeroot lintian file apt-get; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done

fail() {
    echo "FAIL: $*"
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
debs=("$work"/out/tilvane_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no tilvane_VERSION_amd64.deb: $(ls "$work/out")"
deb=${debs[0]}
echo "package: $(basename "$deb")"

# Every file the install rules install is in the package.
cmake --install "$build" --prefix "$work/ref/usr" >/dev/null
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | sort >"$work/contents"
missing=0
while IFS= read -r installed; do
    path=${installed#"$work/ref"}
    case "$path" in
        */man/man1/*.1) path=$path.gz ;;
    esac
    grep -qxF "$path" "$work/contents" || { echo "not in the package: $path"; missing=1; }
done < <(find "$work/ref" -type f | sort)
[ $missing -eq 0 ] || fail "the package lacks installed files"
grep -qxF /usr/share/doc/tilvane/copyright "$work/contents" || fail "no copyright file"
grep -qxF /usr/share/doc/tilvane/changelog.gz "$work/contents" || fail "no changelog"

description=$(dpkg-deb -f "$deb" Description)
[ -n "$(sed -n 1p <<<"$description")" ] || fail "no short description"
[ "$(wc -l <<<"$description")" -gt 2 ] || fail "no long description"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-2.0-0 libx11-6 libwayland-client0 libpng16-16 zlib1g; do
    grep -qE "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library: $depends"
done

dpkg-deb -x "$deb" "$work/root"
for program in slabrix tilvane tisexport tisimport; do
    info=$(file -b "$work/root/usr/bin/$program")
    grep -q ', stripped' <<<"$info" || fail "$program is not stripped: $info"
done
status=0
"$source/tests/install/installed_programs.sh" "$work/root/usr" "$make_sample" "$pixel" || status=$?
[ $status -eq 0 ] || [ $status -eq 77 ] || fail "the unpacked programs (status $status)"

apt-get install -s "$deb" >"$work/apt.log" 2>&1 || fail "apt-get install -s: $(cat "$work/apt.log")"
grep -q '^Inst tilvane ' "$work/apt.log" || fail "apt would not install it: $(cat "$work/apt.log")"

# lintian leaves files of its own in its temporary folder: give it one of the scratch folder's.
mkdir -p "$work/lintian-tmp"
TMPDIR="$work/lintian-tmp" lintian --no-cfg "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
if grep -q '^E: ' "$work/lintian.log"; then fail "lintian reports errors"; fi
# Every warning left is named in the README with its reason.
unnamed=0
while read -r tag; do
    grep -qF "\`$tag\`" "$source/README.md" || { echo "lintian warning not in the README: $tag"; unnamed=1; }
done < <(sed -n 's/^W: [^ ]*: \([^ ]*\).*/\1/p' "$work/lintian.log" | sort -u)
[ $unnamed -eq 0 ] || fail "lintian warnings the README does not name"
echo "package checked"
