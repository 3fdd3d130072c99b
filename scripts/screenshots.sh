#!/usr/bin/env bash
# Takes the README's pictures of the main window (docs/screenshot-main*.png, one per language) from
# the window test under Xvfb and openbox, so they always show the window as it is.
#   scripts/screenshots.sh [BUILD-FOLDER]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target test_windowplacement
export QUILLMARK_BIN="$PWD/$build/bin" QUILLMARK_SOURCE_DIR="$PWD" QUILLMARK_SCREENSHOT_DIR="$PWD/docs"
export QUILLMARK_ONVIFDESTINATION=off QTWEBENGINE_DISABLE_SANDBOX=1
cd "$QUILLMARK_BIN"
"$QUILLMARK_SOURCE_DIR/tests/support/gui/on_x_display.sh" "$QUILLMARK_SOURCE_DIR/$build/tests/bin/test_windowplacement" \
    screenshotsInEveryLanguage
