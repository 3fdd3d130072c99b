#!/usr/bin/env bash
# Installs the Debian packages Quillmark needs to build, run, test and benchmark.
# Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev libfuzzer-14-dev
  # lld links the sanitizer and fuzz builds of scripts/test.sh; perf profiles the benchmarks
  lld linux-perf
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools qt6-webchannel-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n libgl-dev
  # libraries
  zlib1g-dev libminizip-dev libjsoncpp-dev libcurl4-openssl-dev libfreexl-dev libcpp-httplib-dev
  libssl-dev libsodium-dev
  # test oracles and helpers
  util-linux util-linux-extra file u-boot-tools zbar-tools argon2 python3-argon2 curl libqrencode-dev unzip zip
  python3 python3-xlrd
  onvif-tools
  libreoffice-calc-nogui xvfb xauth openbox x11-utils xdotool iproute2 imagemagick fonts-noto-cjk fonts-dejavu-core
  # the Ansible collection: ansible-playbook, ansible-doc, ansible-test, and the packages of the
  # sanity checks ansible-test would fetch from the network (validate-modules, yamllint, pep8)
  ansible-core python3-voluptuous yamllint pycodestyle
  # packaging: cpack -G DEB needs dpkg-shlibdeps (dpkg-dev); the desktop entry checked with
  # desktop-file-validate, the package with lintian
  dpkg-dev desktop-file-utils lintian
  # scripts/format.sh
  clang-format
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
