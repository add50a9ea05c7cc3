#!/usr/bin/env bash
# The Debian package: builds it with CPack into a temporary folder, unpacks it
# into a temporary root with dpkg-deb -x, checks its files and desktop entry,
# then starts the unpacked program offscreen with a temporary data folder. The
# program must create its database there and write nothing anywhere else.
#
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/*.deb)
dpkg-deb -x "$deb" "$work/root"
root=$work/root

for f in usr/bin/qinghe usr/bin/qinghe_newdb usr/bin/qinghe_gen \
         usr/share/qinghe/skins/ocean.skn usr/share/qinghe/skins/winxp.skn \
         usr/share/applications/cn.qinghe.Qinghe.desktop \
         usr/share/metainfo/cn.qinghe.Qinghe.metainfo.xml \
         usr/share/icons/hicolor/16x16/apps/qinghe.png \
         usr/share/icons/hicolor/256x256/apps/qinghe.png \
         usr/share/doc/qinghe/copyright usr/share/doc/qinghe/changelog.gz; do
  [ -f "$root/$f" ] || fail "the package lacks /$f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libsqlite3-0 libsodium23 libqt6sql6-sqlite libqt6sql6-psql fonts-noto-cjk; do
  grep -q "$p" <<<"$depends" || fail "Depends lacks $p: $depends"
done
grep -q postgresql-client <<<"$(dpkg-deb -f "$deb" Recommends)" ||
  fail "Recommends lacks postgresql-client"
desktop-file-validate "$root/usr/share/applications/cn.qinghe.Qinghe.desktop" ||
  fail "desktop-file-validate"
grep -q '^Name=青禾人事档案管理$' "$root/usr/share/applications/cn.qinghe.Qinghe.desktop" ||
  fail "the desktop entry's name"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/cn.qinghe.Qinghe.metainfo.xml" \
    >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log"; fail "appstreamcli validate"; }
fi

# The unpacked program, with a home and data folder of its own.
mkdir -p "$work/home" "$work/xdg"
(cd "$root" && find . | sort) >"$work/root-before"
HOME="$work/home" XDG_DATA_HOME="$work/xdg" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/home/run" \
  QT_QPA_PLATFORM=offscreen "$root/usr/bin/qinghe" >"$work/run.log" 2>&1 &
pid=$!
db=$work/xdg/qinghe/data/adjt.mdb
for _ in $(seq 300); do
  [ -f "$db" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/run.log"; fail "the program ended without a database"; }
  sleep 0.1
done
[ -f "$db" ] || fail "no database at $db"
# Still running: it waits for the administrator's password, as after make run.
sleep 1
kill -0 "$pid" 2>/dev/null || { cat "$work/run.log"; fail "the program ended after creating $db"; }
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

[ "$(head -c 15 "$db")" = "SQLite format 3" ] || fail "$db is not a database"
others=$(find "$work" -name 'adjt.*' ! -path "$db")
[ -z "$others" ] || fail "database files elsewhere: $others"
(cd "$root" && find . | sort) >"$work/root-after"
diff "$work/root-before" "$work/root-after" || fail "the program wrote into its installation"
# Nothing but the database's folder in the data folder.
[ "$(cd "$work/xdg" && find . | sort | tr '\n' ' ')" = ". ./qinghe ./qinghe/data ./qinghe/data/adjt.mdb " ] ||
  fail "unexpected files in the data folder: $(cd "$work/xdg" && find .)"
echo "package $(basename "$deb"): files, dependencies, desktop entry and first start as expected"
