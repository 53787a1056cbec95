#!/usr/bin/env bash
# qmllint over the module's documents and the examples, with the types of a built tree:
#   scripts/lint-qml.sh [build directory]
# The build writes the native types' descriptions (src/qml/Kelvo, src/qml/Box2D) and a copy of Qt's builtins
# that declares the context properties ("system", "engineWrapper", ...) every game document may use. That
# copy goes in front of Qt's own, hence --bare with Qt's import folder named explicitly.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
qt_bins=$(qtpaths6 --query QT_INSTALL_BINS)
qt_qml=$(qtpaths6 --query QT_INSTALL_QML)
for needed in "$build/lint-builtins/builtins.qmltypes" "$build/src/qml/Kelvo/qmldir" "$build/src/qml/Box2D/qmldir"; do
  [ -f "$needed" ] || { echo "lint: $needed is missing; build first (make build)" >&2; exit 2; }
done
mapfile -t documents < <(find src/qml examples -name '*.qml' | sort)
"$qt_bins/qmllint" --bare -I "$build/lint-builtins" -I "$build/src/qml" -I "$qt_qml" "${documents[@]}"
echo "qmllint: ${#documents[@]} documents clean"
