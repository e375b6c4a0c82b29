#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks it as a facility would meet it: its
# fields, its files, lintian's verdict, and the programs starting from the unpacked package.
# Fails, never passes, when a tool it needs is missing.
#   package_test.sh BUILD_DIR SOURCE_DIR VERSION
set -uo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for tool in cpack dpkg-deb dpkg-shlibdeps lintian file; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is missing (scripts/setup.sh installs it)"
    exit 1
  fi
done

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  echo "FAIL: cpack did not build the package:"
  cat "$work/cpack.log"
  exit 1
fi
debs=("$work"/out/tessivar_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "FAIL: expected one tessivar_*.deb, found: ${debs[*]}"
  cat "$work/cpack.log"
  exit 1
fi
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "tessivar_${version}_${arch}.deb" ] ||
  fail "package file $(basename "$deb"), not tessivar_${version}_${arch}.deb"

# The control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tessivar ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = video ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
description=$(field Description)
[ "$(wc -l <<<"$description")" -ge 3 ] || fail "no long description: $description"
# Depends comes from dpkg-shlibdeps: the C library and the Qt libraries the console links, and
# the monitor's HTTP server, TLS, YAML and systemd libraries.
depends=$(field Depends)
for library in libc6 libqt6core6 libqt6widgets6 libqt6serialport6 libqt6charts6 libtelnet2 \
  libmicrohttpd12 libgnutls30 libyaml-cpp0.7 libsystemd0; do
  grep -qE "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library: $depends"
done
# The keyring for the access code: QtKeychain is linked, libsecret only opened at run time.
grep -qE "(^|, )libqt6keychain1( |,|$)" <<<"$depends" || fail "Depends lacks libqt6keychain1"
grep -qE "(^|, )libsecret-1-0( |,|$)" <<<"$(field Recommends)" ||
  fail "Recommends lacks libsecret-1-0: $(field Recommends)"
dpkg-deb --info "$deb" >"$work/info" || fail "dpkg-deb --info failed"
# The group of the whole-facility monitor is made on installation, not at the next boot.
dpkg-deb --info "$deb" postinst 2>/dev/null | grep -q 'systemd-sysusers tessivar-monitor.conf' ||
  fail "the package's postinst does not make the monitor's group"

# The files, all under /usr and owned by root.
dpkg-deb --contents "$deb" >"$work/contents" || fail "dpkg-deb --contents failed"
awk '{ print $6 }' "$work/contents" | sed -E 's|^\./|/|; s|/$||' | grep -v '^$' >"$work/paths"
expected=(
  /usr/bin/tessivar
  /usr/bin/tessivar-framesim
  /usr/bin/tessivar-monitor
  /usr/lib/systemd/system/tessivar-monitor@.service
  /usr/lib/systemd/system/tessivar-monitor.service
  /usr/lib/sysusers.d/tessivar-monitor.conf
  /usr/share/man/man1/tessivar-monitor.1.gz
  /usr/share/doc/tessivar/docs/monitor.md
  /usr/share/doc/tessivar-monitor/examples/frame.conf
  /usr/share/doc/tessivar-monitor/examples/web-config.yml
  /usr/share/doc/tessivar-monitor/examples/prometheus.yml
  /usr/share/doc/tessivar-monitor/examples/tessivar-alerts.yml
  /usr/share/applications/tessivar.desktop
  /usr/share/icons/hicolor/scalable/apps/tessivar.svg
  /usr/share/man/man1/tessivar.1.gz
  /usr/share/man/man1/tessivar-framesim.1.gz
  /usr/share/doc/tessivar/README.md
  /usr/share/doc/tessivar/copyright
  /usr/share/doc/tessivar/changelog.gz
  /usr/share/doc/tessivar/docs/architecture.md
  /usr/share/tessivar/frames/demo.json
  /usr/share/tessivar/frames/full.json
)
# Every picture the README shows travels with it.
while read -r picture; do
  expected+=("/usr/share/doc/tessivar/$picture")
done < <(grep -oE '\]\(docs/[^)]+\.png\)' "$source/README.md" | sed -E 's/^\]\(//; s/\)$//' | sort -u)
for path in "${expected[@]}"; do
  grep -qxF "$path" "$work/paths" || fail "the package lacks $path"
done
outside=$(grep -vE '^/usr(/|$)' "$work/paths")
[ -z "$outside" ] || fail "files outside /usr: $outside"
owners=$(awk '{ print $2 }' "$work/contents" | sort -u)
[ "$owners" = root/root ] || fail "files not owned by root: $owners"

# The changelog's newest entry is this version.
newest=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/tessivar/changelog.gz |
  gzip -dc | head -1)
[[ "$newest" == "tessivar ($version) "* ]] || fail "the changelog's newest entry is not $version: $newest"

# lintian: no error. Warnings and notes are shown, not failed on.
lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1
lintian_status=$?
cat "$work/lintian"
if grep -q '^E: ' "$work/lintian"; then
  fail "lintian reports errors"
elif [ "$lintian_status" -ne 0 ]; then
  fail "lintian exited $lintian_status"
fi

# The programs start from the unpacked package.
dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
for program in tessivar tessivar-framesim tessivar-monitor; do
  if ! out=$("$work/root/usr/bin/$program" --help 2>&1); then
    fail "$program --help from the package failed: $out"
  elif ! grep -q -- '--help' <<<"$out"; then
    fail "$program --help from the package printed no options: $out"
  fi
done

echo "$(basename "$deb"): $(wc -l <"$work/paths") paths, $(grep -c '^W: ' "$work/lintian") lintian warnings"
echo "$((failures == 0 ? 1 : 0)) passed, $((failures == 0 ? 0 : 1)) failed"
[ "$failures" -eq 0 ]
