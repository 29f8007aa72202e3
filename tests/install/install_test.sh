#!/usr/bin/env bash
# Installs a build into a temporary prefix and uses that prefix only, as
# another project would: the SONAME, an installed tool, a C program built
# with pkg-config and the same program built by a CMake project with
# find_package(ridgel) (each matches two impressions of one finger, rejects
# another finger and finds the capture plug-in loaded from the installed
# library folder), and the Java binding from the installed jar.
#   install_test.sh CMAKE GENERATOR CC BUILD_DIR LIBDIR BINDIR DATADIR DATA_DIR [JAVA]
# LIBDIR, BINDIR and DATADIR are the install folders relative to the prefix;
# DATA_DIR is the real-data folder ($RIDGEL_DATA_DIR wins), whose FVC2002
# DB1_B prints are used when present, else synthetic prints from the
# installed ridgel-synth.
set -euo pipefail

cmake_exe=$1 generator=$2 cc=$3 build=$4 libdir_rel=$5 bindir_rel=$6 datadir_rel=$7
data=${RIDGEL_DATA_DIR:-$8}
java=${9:-}
here=$(cd "$(dirname "$0")" && pwd)

# The work folder lies in the build tree, where programs may run (a temporary
# folder may be mounted noexec). Its name has a space, so the prefix, the
# flags pkg-config gives and the CMake project's build folder all hold one.
work=$(mktemp -d "$build/install test.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
unset LD_LIBRARY_PATH

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

"$cmake_exe" --install "$build" --prefix "$prefix" >/dev/null
echo "installed:"
(cd "$prefix" && find . | sort)
# /proc/self/maps names files with their links resolved.
libdir=$(cd "$prefix/$libdir_rel" && pwd -P)
bindir=$prefix/$bindir_rel

soname=$(objdump -p "$libdir/libridgeljava.so" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = "libridgeljava.so.6" ] || fail "SONAME of libridgeljava.so is '$soname'"

# The installed tool finds the installed library by itself.
"$bindir/ridgel-eval" --help >/dev/null 2>&1 || fail "installed ridgel-eval does not start"

if [ -d "$data/fvc2002/DB1_B" ]; then
  prints=("$data/fvc2002/DB1_B/101_1.pgm" "$data/fvc2002/DB1_B/101_2.pgm" "$data/fvc2002/DB1_B/102_1.pgm")
else
  "$bindir/ridgel-synth" "$work/prints" --fingers 2 --impressions 2 --seed 1 >/dev/null
  prints=("$work/prints/101_1.pgm" "$work/prints/101_2.pgm" "$work/prints/102_1.pgm")
fi
echo "prints: ${prints[*]}"

# The consumer's sources are copied out so that nothing but the prefix is shared.
cp -r "$here/consumer" "$work/consumer"
cp "$here/installed_library_check.c" "$work/consumer/"

export PKG_CONFIG_PATH=$libdir/pkgconfig
pkg-config --exists ridgel || fail "pkg-config finds no ridgel in $PKG_CONFIG_PATH"
echo "pkg-config: $(pkg-config --cflags --libs ridgel)"
# pkg-config escapes a space in a path with a backslash, as for a shell: the
# shell reads its output into words (a prefix with a space stays one word).
eval "cflags=($(pkg-config --cflags ridgel))"
eval "libs=($(pkg-config --libs ridgel))"
"$cc" -std=c99 -Wall -Wextra -Werror "${cflags[@]}" -o "$work/pkg_config_check" \
  "$work/consumer/installed_library_check.c" "${libs[@]}"
LD_LIBRARY_PATH=$libdir "$work/pkg_config_check" "$libdir" "${prints[@]}" ||
  fail "the program built with pkg-config"

"$cmake_exe" -S "$work/consumer" -B "$work/consumer-build" -G "$generator" -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON \
  >/dev/null || fail "configuring the CMake project"
"$cmake_exe" --build "$work/consumer-build" >/dev/null || fail "building the CMake project"
# CMake gives the program a run path to the imported library's folder.
"$work/consumer-build/installed_library_check" "$libdir" "${prints[@]}" ||
  fail "the program built with find_package(ridgel)"

if [ -n "$java" ]; then
  version=$("$java" -cp "$prefix/$datadir_rel/java/ridgeljava.jar" -Djava.library.path="$libdir" \
    "$here/InstalledJavaBinding.java") || fail "the Java binding from the installed jar"
  [ "$version" = "ridgel $(pkg-config --modversion ridgel)" ] || fail "Java reports '$version'"
fi
echo "installed tree used by C, CMake and Java: passed"
