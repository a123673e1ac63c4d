#!/usr/bin/env bash
# Checks the layers by the includes of every source:
#   1. No core source (src/ outside forms/ folders and src/app) and no server source includes a
#      header of Qt's GUI, widget or multimedia modules, in any spelling (<QWidget>, "QPixmap",
#      <QtGui>, <QtWidgets/QLabel>, <qpixmap.h>, ...).
#   2. A source of subsystem S includes another subsystem's headers only when S declares it
#      (cmake/MorlixSubsystems.cmake writes the declarations to <build>/subsystem-depends.txt), and
#      no core or server source includes a forms/ header.
#   3. A server source includes no subsystem's headers but those of common/ and protocol/ (a server
#      folder named like a subsystem would read as one, so none may be).
# Usage: scripts/check-layers.sh <configured build folder>
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
depends=${1:?usage: check-layers.sh <build folder>}/subsystem-depends.txt
[ -f "$depends" ] || { echo "no $depends: configure the build folder first" >&2; exit 2; }
cd "$root"

gui_modules=(QtGui QtWidgets QtMultimedia QtMultimediaWidgets QtMultimediaQuick QtSpatialAudio QtOpenGL
  QtOpenGLWidgets QtPrintSupport QtSvg QtSvgWidgets QtQuick QtQuickWidgets QtQml)
qt_headers=$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)

# Every header name of those modules, lower-cased: class headers and their .h files.
declare -A gui_names
for module in "${gui_modules[@]}"; do
  gui_names[${module,,}]=1
  if [ -d "$qt_headers/$module" ]; then
    while IFS= read -r name; do
      gui_names[${name,,}]=1
    done < <(find "$qt_headers/$module" -maxdepth 1 -type f -printf '%f\n')
  fi
done
module_pattern=$(IFS='|'; echo "${gui_modules[*]}")

# The include targets of a file, one a line.
includes_of() {
  sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1/p' "$1"
}

# The contest server speaks the wire formats and shares the basics, nothing else of the client.
server_allowed="common protocol"

failures=0
fail() {
  echo "layer check: $*" >&2
  failures=$((failures + 1))
}

is_gui_header() { # include target
  local target=$1
  if [[ $target =~ ^($module_pattern)(/|$) ]]; then
    return 0
  fi
  [[ $target != */* && -n ${gui_names[${target,,}]:-} ]]
}

# The declared dependencies of each core part ("name") and forms part ("name/forms").
declare -A declared
subsystems=
while IFS=: read -r part deps; do
  declared[$part]=$deps
  [[ $part == */forms ]] || subsystems+=$'\n'$part
done <"$depends"
subsystems+=$'\n'

while IFS= read -r file; do
  rel=${file#./}
  core=1
  [[ $rel == */forms/* || $rel == src/app/* ]] && core=0
  subsystem=
  if [[ $rel =~ ^src/([a-z]+)/ ]] && [[ $subsystems == *$'\n'"${BASH_REMATCH[1]}"$'\n'* ]]; then
    subsystem=${BASH_REMATCH[1]}
  fi
  allowed=
  if [ -n "$subsystem" ]; then
    if [ $core -eq 1 ]; then allowed=${declared[$subsystem]}; else allowed=${declared[$subsystem/forms]}; fi
  fi
  server=0
  [[ $rel == server/* ]] && server=1
  while IFS= read -r target; do
    [ -n "$target" ] || continue
    if [ $core -eq 1 ] && is_gui_header "$target"; then
      fail "$rel includes the GUI header <$target>"
    fi
    if [[ $target =~ ^([a-z]+)/ ]]; then
      used=${BASH_REMATCH[1]}
      [[ $subsystems == *$'\n'"$used"$'\n'* ]] || continue
      if [ $core -eq 1 ] && [[ $target == */forms/* ]]; then
        fail "$rel is core or server code and includes the window header \"$target\""
      fi
      if [ $server -eq 1 ] && [[ " $server_allowed " != *" $used "* ]]; then
        fail "$rel is server code and includes \"$target\" of the client's $used: the server uses only ${server_allowed// / and }"
      fi
      if [ -n "$subsystem" ] && [ "$used" != "$subsystem" ] && [[ " $allowed " != *" $used "* ]]; then
        fail "$rel includes \"$target\", but $subsystem does not declare $used in its src/$subsystem/CMakeLists.txt"
      fi
    fi
  done < <(includes_of "$file")
done < <(find ./src ./server -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

# And links to nothing else of the client: no subsystem library but those two, no umbrella.
while IFS= read -r line; do
  for name in $(grep -oE 'morlix_[a-z]+' <<<"${line#*:}"); do
    used=${name#morlix_}
    if [[ $used == core || $used == forms ]] ||
      { [[ $subsystems == *$'\n'"$used"$'\n'* ]] && [[ " $server_allowed " != *" $used "* ]]; }; then
      fail "${line%%:*} links the server to $name: the server links only ${server_allowed// / and }"
    fi
  done
done < <(grep -rnE --include=CMakeLists.txt 'morlix_[a-z]+' server)

if [ $failures -gt 0 ]; then
  echo "layer check: $failures include(s) or link(s) break the layers" >&2
  exit 1
fi
echo "layer check: includes keep to the layers"
