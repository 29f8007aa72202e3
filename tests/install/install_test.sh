#!/usr/bin/env bash
# Installs a build and uses what it installed only, as another project
# would: the SONAME, an installed tool, a C program built with pkg-config and
# the same program built by a CMake project with find_package(ridgel) (each
# matches two impressions of one finger, rejects another finger and finds the
# capture plug-in loaded from the installed library folder), the README's
# whole C program, and the Java binding from the installed jar, compiled and
# run as the README says.
#   install_test.sh CMAKE GENERATOR CC BUILD_DIR PREFIX SYSTEM_LIBDIR LIBDIR BINDIR DATADIR
#                   DATA_DIR README [JAVAC JAVA]
# PREFIX is the prefix the build was configured for; SYSTEM_LIBDIR is ON
# when its library folder is one the loader searches by itself (the prefix
# /usr). LIBDIR, BINDIR and DATADIR are the install folders relative to the
# prefix; DATA_DIR is the real-data folder ($RIDGEL_DATA_DIR wins), whose
# FVC2002 DB1_B prints are used when present, else synthetic prints from the
# installed ridgel-synth.
# A build for any other prefix is installed into a prefix of the test's own
# (cmake --install --prefix): what it installed must find itself there. A
# build for the system's library folder is staged as a distribution's
# package build does (DESTDIR), and what it installed is used with the
# staged folders standing in for the system's ones: the library folder on
# the loader path and the compiler's search path.
set -euo pipefail

cmake_exe=$1 generator=$2 cc=$3 build=$4 configured_prefix=$5 system_libdir=$6
libdir_rel=$7 bindir_rel=$8 datadir_rel=$9
data=${RIDGEL_DATA_DIR:-${10}}
readme=${11}
javac=${12:-} java=${13:-}
here=$(cd "$(dirname "$0")" && pwd)

# The work folder lies in the build tree, where programs may run (a temporary
# folder may be mounted noexec). Its name has a space, so the prefix, the
# flags pkg-config gives and the CMake project's build folder all hold one.
work=$(mktemp -d "$build/install test.XXXXXX")
trap 'rm -rf "$work"' EXIT
unset LD_LIBRARY_PATH

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

case "$system_libdir" in
  ON | TRUE | 1) system_libdir=1 ;;
  *) system_libdir=0 ;;
esac
if [ "$system_libdir" -eq 1 ]; then
  stage=$work/stage
  DESTDIR=$stage "$cmake_exe" --install "$build" >/dev/null
  prefix=$stage$configured_prefix
  echo "staged for $configured_prefix in $stage:"
else
  prefix=$work/prefix
  "$cmake_exe" --install "$build" --prefix "$prefix" >/dev/null
  echo "installed:"
fi
(cd "$prefix" && find . | sort)
# /proc/self/maps names files with their links resolved.
libdir=$(cd "$prefix/$libdir_rel" && pwd -P)
bindir=$prefix/$bindir_rel
# What the loader needs to find the library: nothing in a prefix of the
# test's own (run paths), the staged library folder for a system one.
loader_path=()
[ "$system_libdir" -eq 1 ] && loader_path=(env LD_LIBRARY_PATH="$libdir")

soname=$(objdump -p "$libdir/libridgeljava.so" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = "libridgeljava.so.6" ] || fail "SONAME of libridgeljava.so is '$soname'"

runpath=$(objdump -p "$bindir/ridgel-eval" | awk '$1 == "RUNPATH" || $1 == "RPATH" { print $2 }')
if [ "$system_libdir" -eq 1 ]; then
  # Packaging rules forbid a run path to the system's library folder.
  [ -z "$runpath" ] || fail "ridgel-eval installed for $configured_prefix has the run path '$runpath'"
  "${loader_path[@]}" "$bindir/ridgel-eval" --help >/dev/null 2>&1 || fail "installed ridgel-eval does not start"
else
  # The installed tool finds the installed library by itself.
  "$bindir/ridgel-eval" --help >/dev/null 2>&1 || fail "installed ridgel-eval does not start (run path '$runpath')"
fi

if [ -d "$data/fvc2002/DB1_B" ]; then
  prints=("$data/fvc2002/DB1_B/101_1.pgm" "$data/fvc2002/DB1_B/101_2.pgm" "$data/fvc2002/DB1_B/102_1.pgm")
else
  "${loader_path[@]}" "$bindir/ridgel-synth" "$work/prints" --fingers 2 --impressions 2 --seed 1 >/dev/null
  prints=("$work/prints/101_1.pgm" "$work/prints/101_2.pgm" "$work/prints/102_1.pgm")
fi
echo "prints: ${prints[*]}"

# The consumer's sources are copied out so that nothing but the prefix is shared.
cp -r "$here/consumer" "$work/consumer"
cp "$here/installed_library_check.c" "$work/consumer/"

export PKG_CONFIG_PATH=$libdir/pkgconfig
pkg-config --exists ridgel || fail "pkg-config finds no ridgel in $PKG_CONFIG_PATH"
flags=$(pkg-config --cflags --libs ridgel)
echo "pkg-config: $flags"
# pkg-config escapes a space in a path with a backslash, as for a shell: the
# shell reads its output into words (a prefix with a space stays one word).
eval "cflags=($(pkg-config --cflags ridgel))"
eval "libs=($(pkg-config --libs ridgel))"
if [ "$system_libdir" -eq 1 ]; then
  # Plain paths under the configured prefix, which pkg-config leaves out of
  # its flags when they are the system's (for /usr: just -lridgeljava); the
  # staged folders stand in for them.
  pc_includedir=$(pkg-config --variable=includedir ridgel)
  pc_libdir=$(pkg-config --variable=libdir ridgel)
  case "$pc_includedir $pc_libdir $flags" in
    *..* | *pcfiledir*) fail "ridgel.pc for $configured_prefix names its folders relative to itself: $flags" ;;
  esac
  [ "$pc_libdir" = "$configured_prefix/$libdir_rel" ] || fail "ridgel.pc's libdir is '$pc_libdir'"
  if [ "$configured_prefix" = /usr ]; then
    [[ $flags =~ ^[[:space:]]*-lridgeljava[[:space:]]*$ ]] || fail "pkg-config gives '$flags' for the system's folders"
  fi
  cflags+=(-I"$stage$pc_includedir")
  libs=(-L"$stage$pc_libdir" "${libs[@]}")
fi
"$cc" -std=c99 -Wall -Wextra -Werror "${cflags[@]}" -o "$work/pkg_config_check" \
  "$work/consumer/installed_library_check.c" "${libs[@]}"
LD_LIBRARY_PATH=$libdir "$work/pkg_config_check" "$libdir" "${prints[@]}" ||
  fail "the program built with pkg-config"

# The README's whole C program, built as the README builds it.
awk '/^```c$/ { block = ""; inside = 1; next } inside && /^```$/ { inside = 0; if (block ~ /int main\(/) { printf "%s", block; exit } next }
     inside { block = block $0 "\n" }' "$readme" >"$work/app.c"
[ -s "$work/app.c" ] || fail "no whole C program (with main) in $readme"
"$cc" -Wall -Wextra -Werror "$work/app.c" "${cflags[@]}" "${libs[@]}" -Wl,-rpath,"$libdir" -o "$work/app" ||
  fail "the README's C program does not build"
readme_out=$("$work/app" "${prints[@]}") || fail "the README's C program failed: $readme_out"
echo "the README's C program:"
echo "$readme_out"
for expected in "verify ${prints[1]}: 1 " "verify ${prints[2]}: 0 " "identify ${prints[1]}: 1 " \
  "identify ${prints[2]}: 0 "; do
  grep -qF -- "$expected" <<<"$readme_out" || fail "the README's C program did not say '$expected...'"
done

"$cmake_exe" -S "$work/consumer" -B "$work/consumer-build" -G "$generator" -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON \
  >/dev/null || fail "configuring the CMake project"
"$cmake_exe" --build "$work/consumer-build" >/dev/null || fail "building the CMake project"
# CMake gives the program a run path to the imported library's folder.
"$work/consumer-build/installed_library_check" "$libdir" "${prints[@]}" ||
  fail "the program built with find_package(ridgel)"

if [ -n "$java" ]; then
  # The README's commands: javac against the installed jar, java with the
  # jar and the program's folder on the class path.
  jar=$prefix/$datadir_rel/java/ridgeljava.jar
  mkdir "$work/java"
  cp "$here/InstalledJavaBinding.java" "$work/java/"
  version=$(cd "$work/java" && "$javac" -cp "$jar" InstalledJavaBinding.java &&
    "$java" -cp "$jar:." -Djava.library.path="$libdir" InstalledJavaBinding) ||
    fail "the Java binding from the installed jar"
  [ "$version" = "ridgel $(pkg-config --modversion ridgel)" ] || fail "Java reports '$version'"
fi
echo "installed tree used by C, CMake and Java: passed"
