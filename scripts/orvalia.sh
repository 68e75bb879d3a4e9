#!/usr/bin/env bash
# Installs what is missing, builds Orvalia and either starts it or runs every test.
#   bash scripts/orvalia.sh run     build (Release) and start Orvalia
#   bash scripts/orvalia.sh test    build (Release) and run all tests with CTest
# Both are idempotent: with nothing changed they only check and start.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=${1:-run}
build_dir=${ORVALIA_BUILD_DIR:-$here/build/release}

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-svg-dev libqt6svg6 qt6-image-formats-plugins qt6-translations-l10n qt6-pdf-dev
    libsqlite3-dev libsodium-dev libxlsxwriter-dev libpq-dev qtkeychain-qt6-dev
    libbenchmark-dev
    qpdf poppler-utils
    fonts-dejavu-core
)
# The tests also start a throwaway PostgreSQL server of their own; running Orvalia needs none.
[ "$mode" = test ] && packages+=(postgresql)

missing_packages() {
    local p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
    done
}

install_missing() {
    if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
        echo "Ce système n'a pas apt-get. Installez vous-même : CMake (>= 3.22), Ninja, un compilateur C++20," >&2
        echo "Qt 6 (Core, Gui, Widgets, Svg, Test), QtKeychain (Qt 6), SQLite 3, libsodium, GoogleTest, Google Benchmark," >&2
        echo "qpdf et poppler-utils, puis relancez cette commande." >&2
        for tool in cmake ninja c++; do command -v "$tool" >/dev/null 2>&1 || exit 1; done
        return 0
    fi
    local missing
    missing=$(missing_packages)
    [ -z "$missing" ] && return 0
    echo "Installation des paquets manquants : $(echo $missing)"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
}

configure_and_build() {
    if [ ! -f "$build_dir/build.ninja" ]; then
        cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
    fi
    cmake --build "$build_dir" --parallel "$(nproc)"
}

install_missing
"$here/scripts/first-run-config.sh"

case "$mode" in
run)
    configure_and_build
    exec "$build_dir/bin/orvalia"
    ;;
test)
    configure_and_build
    cd "$build_dir"
    # The shared store's tests run against a throwaway PostgreSQL server, stopped at the end.
    QT_QPA_PLATFORM=offscreen "$here/scripts/with-test-server.sh" ctest --output-on-failure --parallel "$(nproc)"
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
