#!/usr/bin/env bash
# ./build.sh cleanroom: proves that a bare Debian 12 builds and runs the panel.
# A minimal bookworm (debootstrap --variant=minbase) is unpacked afresh into
# build-cleanroom/root, a clean clone of the committed HEAD goes into it, and
# inside it, with chroot, "./build.sh test" installs what it lists, builds and
# runs every test pass; then "./build.sh run" must start the panel headless.
# Last, "./build.sh package" builds the .deb there, and a second fresh minbase
# (build-cleanroom/install-root) gets nothing but that package, installed with
# "dpkg -i" and "apt-get -f install": its declared dependencies alone must let
# the installed panel report its version and run headless against the
# simulated amplifier.
# With --bench, "./build.sh bench" runs in there as well (off by default: its
# speed checks depend on how busy this machine is). Needs root (debootstrap,
# mount, chroot).
#
# Kept between runs, to save time: the pristine bootstrap as a tarball (the
# installed packages still start from minbase every run) and apt's downloaded
# .deb files. Delete build-cleanroom/ to start from nothing.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
CR="$ROOT/build-cleanroom"
SUITE=bookworm
TARGET="$CR/root"
INSTALL_ROOT="$CR/install-root"  # the second minbase, for the package alone
PRISTINE="$CR/$SUITE-minbase.tar"
DEBS="$CR/apt-archives"
LOG="$CR/cleanroom.log"
SRC=/src/kx-dsp-audio          # the clone's place inside the clean room
RUN_SECONDS=${KX_CLEANROOM_RUN_SECONDS:-20}

die() { echo "cleanroom: $*" >&2; exit 1; }

WITH_BENCH=0
for arg in "$@"; do
  case $arg in
    --bench) WITH_BENCH=1 ;;
    *) echo "usage: ./build.sh cleanroom [--bench]" >&2; exit 2 ;;
  esac
done

[ "$(id -u)" -eq 0 ] || die "needs root (debootstrap, mount, chroot): sudo ./build.sh cleanroom"
for tool in debootstrap chroot git mount umount tar; do
  command -v "$tool" >/dev/null || die "$tool not found"
done

# The package source apt already uses here: Debian's own sources file when
# there is one (copied into the clean room as it is), else the default mirror.
HOST_SOURCES=/etc/apt/sources.list.d/debian.sources
MIRROR=http://deb.debian.org/debian
if [ -f "$HOST_SOURCES" ]; then
  first_uri=$(awk '/^URIs:/ { print $2; exit }' "$HOST_SOURCES")
  [ -n "$first_uri" ] && MIRROR=$first_uri
fi

mkdir -p "$CR" "$DEBS/partial"
rm -f "$CR/test.log" "$CR/test.times" "$CR/bench.log" "$CR/package.log" "$CR/install.log" \
  "$CR/package-dependencies.txt"
exec > >(tee "$LOG") 2>&1

now() { date +%s; }
fmt_time() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
declare -a TIMES=()
t_start=$(now)
phase_start=$t_start
time_line() { printf '%-36s %s\n' "$1" "$(fmt_time "$2")"; }
phase_done() {  # phase_done <label>
  local t; t=$(now)
  TIMES+=("$(time_line "$1" $((t - phase_start)))")
  phase_start=$t
}

# Copies "./build.sh test" output to the screen and test.log, and times its
# stages by the lines that open them (into test.times).
time_test_stages() {
  local line stage="install packages" t0=$EPOCHSECONDS next
  exec 3> "$CR/test.log" 4> "$CR/test.times"
  while IFS= read -r line; do
    printf '%s\n' "$line"; printf '%s\n' "$line" >&3
    next=""
    case $line in
      "-- The CXX compiler identification"*)
        [ "$stage" = "install packages" ] && next="configure and build" ;;
      "Test project "*)
        [ "$stage" = "configure and build" ] && next="tests" ;;
      "== ThreadSanitizer pass"*) next="ThreadSanitizer build and tests" ;;
      "== AddressSanitizer"*) next="ASan+UBSan build and tests" ;;
    esac
    if [ -n "$next" ]; then
      time_line "  $stage" $((EPOCHSECONDS - t0)) >&4
      stage=$next; t0=$EPOCHSECONDS
    fi
  done
  time_line "  $stage" $((EPOCHSECONDS - t0)) >&4
  exec 3>&- 4>&-
}

# Everything mounted at or below the clean room, deepest first.
mounts_under() {
  awk -v root="$1" '$5 == root || index($5, root "/") == 1 { print $5 }' /proc/self/mountinfo |
    awk '{ print length($0) " " $0 }' | sort -rn | cut -d' ' -f2-
}
unmount_all() {
  local m
  for m in $(mounts_under "$TARGET") $(mounts_under "$INSTALL_ROOT"); do
    umount "$m" 2>/dev/null || umount -l "$m" || echo "cleanroom: could not unmount $m" >&2
  done
}
trap unmount_all EXIT
trap 'exit 130' INT TERM

room_packages() {
  # shellcheck disable=SC2016  # dpkg-query's own field syntax
  chroot "$TARGET" dpkg-query -W -f='${Package}\n' | sort
}

# A fresh minbase in <root>, with this machine's network and package source;
# no services start in there.
unpack_room() {  # unpack_room <root>
  local room=$1
  rm -rf --one-file-system "$room"
  mkdir -p "$room"
  tar -C "$room" --numeric-owner -xpf "$PRISTINE"
  cp /etc/resolv.conf "$room/etc/resolv.conf"
  if [ -f "$HOST_SOURCES" ]; then
    cp "$HOST_SOURCES" "$room/etc/apt/sources.list.d/debian.sources"
    rm -f "$room/etc/apt/sources.list"
  fi
  printf '#!/bin/sh\nexit 101\n' > "$room/usr/sbin/policy-rc.d"
  chmod 755 "$room/usr/sbin/policy-rc.d"
}

# What builds, tests and package installs need of a running system. /dev is a
# private bind, so the tmpfs on its shm does not show through to this
# machine's /dev.
mount_room() {  # mount_room <root>
  local room=$1
  mount -t proc proc "$room/proc"
  mount --bind /dev "$room/dev"
  mount --make-private "$room/dev"
  mount --bind /dev/pts "$room/dev/pts"
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$room/dev/shm"
  mount -t tmpfs -o mode=1777,nosuid,nodev tmp "$room/tmp"
  mount --bind "$DEBS" "$room/var/cache/apt/archives"
}

run_in_room() {  # run_in_room <root> <folder> <shell command>, as root
  chroot "$1" /usr/bin/env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" ${JOBS:+JOBS=$JOBS} \
    /bin/bash -c "cd $2 && $3"
}

# A killed earlier run may have left its mounts; never delete through them.
unmount_all
for room in "$TARGET" "$INSTALL_ROOT"; do
  [ -z "$(mounts_under "$room")" ] || die "still mounted below $room, not deleting it"
done

head=$(git -C "$ROOT" rev-parse HEAD)
echo "== clean room: Debian $SUITE minbase from $MIRROR, commit $(git -C "$ROOT" log -1 --format='%h %s' HEAD)"
if [ -n "$(git -C "$ROOT" status --porcelain --untracked-files=no)" ]; then
  echo "== note: uncommitted changes are not part of the clean room, only HEAD is"
fi

if [ ! -f "$PRISTINE" ]; then
  echo "== bootstrapping $SUITE (minbase) once; kept as $(basename "$PRISTINE")"
  rm -rf --one-file-system "$CR/bootstrap"
  debootstrap --variant=minbase "$SUITE" "$CR/bootstrap" "$MIRROR"
  # Its .deb files would only lie hidden under the cache mounted later.
  rm -f "$CR/bootstrap"/var/cache/apt/archives/*.deb
  tar -C "$CR/bootstrap" --numeric-owner -cf "$PRISTINE.part" .
  mv "$PRISTINE.part" "$PRISTINE"
  rm -rf --one-file-system "$CR/bootstrap"
  phase_done "bootstrap (debootstrap)"
fi

echo "== unpacking the pristine minbase into $TARGET"
rm -rf --one-file-system "$INSTALL_ROOT"  # the last run's, stale from here on
unpack_room "$TARGET"
phase_done "clear last root, unpack minbase"
room_packages > "$CR/packages-minbase.txt"

echo "== cloning HEAD ($head) into $SRC"
mkdir -p "$TARGET$(dirname "$SRC")"
git clone -q --no-hardlinks "$ROOT" "$TARGET$SRC"
git -C "$TARGET$SRC" checkout -q --detach "$head"
phase_done "clone"

mount_room "$TARGET"

in_room() {  # in_room <shell command>, run as root in the clone's folder
  run_in_room "$TARGET" "$SRC" "$1"
}

status=0
echo "== ./build.sh test in the clean room"
in_room './build.sh test' 2>&1 | time_test_stages || status=1
phase_done "./build.sh test"
mapfile -t -O "${#TIMES[@]}" TIMES < "$CR/test.times"

room_packages > "$CR/packages-now.txt"
comm -13 "$CR/packages-minbase.txt" "$CR/packages-now.txt" > "$CR/packages-installed.txt"

# The panel must come up against the simulated amplifier, finish reading it
# back, still be running after RUN_SECONDS, and quit cleanly (exit 0) on
# SIGTERM like on its close button. The diagnostic log (savelog.ini) shows
# how far it got.
run_result="skipped: the tests failed"
if [ $status -eq 0 ]; then
  echo "== ./build.sh run in the clean room (offscreen, ${RUN_SECONDS}s)"
  if in_room "rm -f save.log && touch savelog.ini && {
      QT_QPA_PLATFORM=offscreen ./build.sh run > /tmp/run.out 2>&1 &
      pid=\$!
      sleep $RUN_SECONDS
      if ! kill -0 \$pid 2>/dev/null; then
        wait \$pid; rc=\$?
        echo \"panel ended by itself within ${RUN_SECONDS}s (exit \$rc)\"; tail -n 20 /tmp/run.out; exit 1
      fi
      kill -TERM \$pid
      for _ in \$(seq 20); do kill -0 \$pid 2>/dev/null || break; sleep 0.5; done
      if kill -0 \$pid 2>/dev/null; then
        kill -KILL \$pid; echo 'panel did not quit within 10s of SIGTERM'; exit 1
      fi
      wait \$pid; rc=\$?
      [ \$rc -eq 0 ] || { echo \"panel quit with exit \$rc on SIGTERM\"; tail -n 20 /tmp/run.out; exit 1; }
      if grep -q 'skin not loaded' save.log; then echo 'panel started without its skin'; exit 1; fi
      grep -q 'Connect OK' save.log || { echo 'panel never connected to the simulated amplifier'; exit 1; }
      grep -q 'FinishConnection' save.log || { echo 'panel never finished reading the amplifier back'; exit 1; }
      echo \"panel ran ${RUN_SECONDS}s, connected, read back, quit cleanly on SIGTERM (\$(wc -l < save.log) log lines)\"
    }"; then
    run_result=passed
  else
    run_result=FAILED; status=1
  fi
  phase_done "./build.sh run (headless start)"
fi

# The package: built in the clean room, then installed into a second fresh
# minbase that has udev, as every desktop does, but not running, as in any
# chroot or container. dpkg -i leaves the package half-installed for want of
# its dependencies; apt-get -f install must then bring exactly those (no
# recommended packages). The panel must report the package's version and come
# up headless against the simulated amplifier.
package_result="skipped: the tests failed"
if [ $status -eq 0 ]; then
  echo "== ./build.sh package in the clean room"
  package_result=FAILED
  in_room './build.sh package' 2>&1 | tee "$CR/package.log" && built=1 || built=0
  phase_done "./build.sh package"
  if [ "$built" -eq 1 ]; then
    debs=("$TARGET$SRC"/build-package/kx-dsp-audio_*.deb)
    deb=${debs[0]}
    if [ ${#debs[@]} -ne 1 ] || [ ! -f "$deb" ]; then
      echo "cleanroom: expected one kx-dsp-audio .deb in build-package/, found: ${debs[*]}"
    else
      version=$(dpkg-deb -f "$deb" Version)
      echo "== installing $(basename "$deb") into a fresh minbase ($INSTALL_ROOT)"
      unpack_room "$INSTALL_ROOT"
      mount_room "$INSTALL_ROOT"
      cp "$deb" "$INSTALL_ROOT/root/"
      cat > "$INSTALL_ROOT/root/check-package.sh" <<'CHECK'
set -euo pipefail
deb=$1 version=$2 seconds=$3
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends udev > /dev/null
dpkg-query -W -f='${Package}\n' | sort > /root/packages-before.txt
echo "-- dpkg -i $deb"
dpkg -i "$deb" || echo "-- dpkg -i stopped for missing dependencies; apt-get -f install brings them"
apt-get -f install -y -qq --no-install-recommends
[ "$(dpkg-query -W -f='${Status}' kx-dsp-audio)" = "install ok installed" ] ||
  { echo "kx-dsp-audio is not installed"; exit 1; }
dpkg-query -W -f='${Package}\n' | sort > /root/packages-after.txt
comm -13 /root/packages-before.txt /root/packages-after.txt | grep -vx kx-dsp-audio > /root/dependencies.txt || true
echo "-- kx-dsp-audio --version"
out=$(kx-dsp-audio --version)
echo "$out"
[[ $out == *" v$version "* ]] || { echo "the package is $version, the panel says otherwise"; exit 1; }
rm -f save.log && touch savelog.ini
QT_QPA_PLATFORM=offscreen kx-dsp-audio --demo > /tmp/run.out 2>&1 &
pid=$!
sleep "$seconds"
kill -0 $pid 2>/dev/null || { wait $pid || true; echo "installed panel ended by itself"; tail -n 20 /tmp/run.out; exit 1; }
kill -TERM $pid
for _ in $(seq 20); do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
kill -0 $pid 2>/dev/null && { kill -KILL $pid; echo "installed panel did not quit on SIGTERM"; exit 1; }
rc=0; wait $pid || rc=$?
[ $rc -eq 0 ] || { echo "installed panel quit with exit $rc"; tail -n 20 /tmp/run.out; exit 1; }
if grep -q 'skin not loaded' save.log; then echo "installed panel started without its skin"; exit 1; fi
grep -q 'Connect OK' save.log || { echo "installed panel never connected to the simulated amplifier"; exit 1; }
echo "-- installed panel ran ${seconds}s with --demo, connected, quit cleanly on SIGTERM"
CHECK
      if run_in_room "$INSTALL_ROOT" /root \
           "bash check-package.sh $(basename "$deb") $version $RUN_SECONDS" 2>&1 | tee "$CR/install.log"; then
        package_result="passed ($(basename "$deb"), $(wc -l < "$INSTALL_ROOT/root/dependencies.txt") packages pulled in by its dependencies)"
        cp "$INSTALL_ROOT/root/dependencies.txt" "$CR/package-dependencies.txt"
      fi
      phase_done "install the .deb, run it"
    fi
  fi
  if [ "$package_result" = FAILED ]; then status=1; fi
fi

bench_result="not asked for (--bench)"
if [ $WITH_BENCH -eq 1 ]; then
  echo "== ./build.sh bench in the clean room"
  if in_room './build.sh bench' 2>&1 | tee "$CR/bench.log"; then
    bench_result=passed
  else
    bench_result=FAILED; status=1
  fi
  grep -h '^== installing:' "$CR/bench.log" | sed 's/^== installing:/  bench also installed:/' || true
  phase_done "./build.sh bench"
fi

echo
echo "================ clean room summary ================"
echo "commit: $(git -C "$ROOT" log -1 --format='%h %s' "$head")"
echo "packages build.sh installed (--no-install-recommends):"
installed=$(cat "$CR/test.log" "$CR/bench.log" 2>/dev/null | sed -n 's/^== installing: *//p' || true)
if [ -n "$installed" ]; then
  fold -s -w 96 <<<"$installed" | sed 's/^/  /; s/ *$//'
else
  echo "  (none)"
fi
echo "packages added to minbase by ./build.sh test: $(wc -l < "$CR/packages-installed.txt") (list: ${CR#"$ROOT"/}/packages-installed.txt)"
echo "test summary:"
grep -E '^== (ThreadSanitizer|AddressSanitizer)|tests passed|tests failed|Total Test time|The following tests|^[[:space:]]+[0-9]+ - |^== (all tests passed|tests FAILED)' \
  "$CR/test.log" | sed 's/^/  /' || true
echo "headless run: $run_result"
echo "package: $package_result"
echo "benchmarks: $bench_result"
echo "times:"
for t in "${TIMES[@]}"; do echo "  $t"; done
echo "  $(time_line total $(($(now) - t_start)))"
echo "full log: ${LOG#"$ROOT"/}"
if [ $status -eq 0 ]; then echo "== clean room PASSED"; else echo "== clean room FAILED"; fi
exit $status
