#!/bin/sh
# The normal suite once more, with TMPDIR on a tmpfs: a tmpfs lists a
# folder's entries newest first where ext4 lists them in hash order, so
# whatever leans on the order of a listing fails in one of the two runs.
#
#   sh scripts/test-tmpfs.sh BUILD_FOLDER [CTEST_ARGS...]
#
# Takes /dev/shm when it is a writable tmpfs with room for the suite (as on
# every Debian machine; a container's is often only 64 MiB); otherwise
# mounts a tmpfs of its own in a private mount namespace, which needs no
# root. TMPFS=shm or TMPFS=private picks one of the two.
set -eu

BUILD=$1
shift
BUILD=$(cd "$BUILD" && pwd)
TMPFS=${TMPFS:-auto}

is_tmpfs() { [ "$(stat -f -c %T "$1" 2>/dev/null)" = tmpfs ]; }
# Free KiB, and what the suite's temporary files need at most, with room.
free_kib() { df -Pk "$1" 2>/dev/null | awk 'NR == 2 { print $4 }'; }
NEEDED_KIB=1048576
SHM_FREE=$(free_kib /dev/shm)

if [ "$TMPFS" = shm ] || { [ "$TMPFS" != private ] && is_tmpfs /dev/shm && [ -w /dev/shm ] &&
                            [ "${SHM_FREE:-0}" -ge $NEEDED_KIB ]; }; then
  if ! is_tmpfs /dev/shm || [ ! -w /dev/shm ]; then
    echo "test-tmpfs: /dev/shm is not a writable tmpfs" >&2
    exit 1
  fi
  DIR=$(mktemp -d /dev/shm/zintor-test.XXXXXX)
  echo "test-tmpfs: TMPDIR=$DIR (/dev/shm is a tmpfs)"
  STATUS=0
  (cd "$BUILD" && TMPDIR=$DIR ctest "$@") || STATUS=$?
  rm -rf "$DIR"
  exit $STATUS
fi

if ! unshare --user --map-root-user --mount true 2>/dev/null; then
  echo "test-tmpfs: no writable tmpfs with 1 GiB free at /dev/shm, and no private mount namespace to make one in" \
       "(unshare --user --mount failed)" >&2
  exit 1
fi
DIR=$(mktemp -d "${TMPDIR:-/tmp}/zintor-test.XXXXXX")
echo "test-tmpfs: TMPDIR=$DIR (a tmpfs mounted there in a private mount namespace)"
STATUS=0
# The mount lives as long as the namespace: it is gone when ctest ends.
unshare --user --map-root-user --mount sh -c '
  set -e
  dir=$1
  mount -t tmpfs -o mode=1777 zintor-test "$dir"
  cd "$2"
  shift 2
  TMPDIR=$dir ctest "$@"
' sh "$DIR" "$BUILD" "$@" || STATUS=$?
rmdir "$DIR" 2>/dev/null || true
exit $STATUS
