#!/usr/bin/env bash
# The API reference of the libraries: renders the comments of the installed headers (engine,
# runtime, navigation, gm with its service library, analytics) with Doxygen into build/docs/html.
# Any Doxygen warning fails the run. Each library gets a module page made of the opening
# paragraphs of its headers, which say what each part is for; the headers' plain // comments are
# read as documentation through scripts/doxygen-filter.awk, so they need no special markup.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh doxygen

out=build/docs
rm -rf "$out"
mkdir -p "$out/pages"
layers=(engine runtime navigation gm analytics)

# The library (CMake target) a header belongs to, from its folder: engine/core -> engine_core,
# runtime/log -> runtime_log, the one gm client library over its folders, gm/service -> gm_service.
library_of() {
  local dir
  dir=$(dirname "$1")
  case "$dir" in
    navigation | navigation/*) echo navigation ;;
    analytics | analytics/*) echo analytics ;;
    gm/service/load*) echo gm_service_load ;;
    gm/service*) echo gm_service ;;
    gm/*) echo gm ;;
    engine/* | runtime/*)
      local rest=${dir#*/}
      echo "${dir%%/*}_${rest%%/*}"
      ;;
  esac
}

# The opening comment of a header: the // lines right after `#pragma once`, without the slashes.
opening_comment() {
  awk 'NR == 1 { next } /^\/\// { sub(/^\/\/ ?/, ""); print; next } { exit }' "$1"
}

headers=$(git ls-files "${layers[@]}" | grep -E '\.h$' | sort)

# The module pages: one group per layer, one per library inside it, each file in its library.
{
  echo "/// @mainpage Nomfare libraries"
  echo "///"
  echo "/// The client libraries a game is built on, one module per library (see Modules). They"
  echo "/// install as the CMake package Nomfare, one component and one target \`Nomfare::<library>\` each."
  echo
  for layer in "${layers[@]}"; do
    echo "/// @defgroup layer_$layer $layer"
    echo "/// The libraries of the $layer folder."
    echo
  done
  current=""
  for header in $headers; do
    library=$(library_of "$header")
    [ -n "$library" ] || continue
    if [ "$library" != "$current" ]; then
      [ -z "$current" ] || echo
      layer=${header%%/*}
      echo "/// @defgroup $library $library"
      echo "/// @ingroup layer_$layer"
      echo "/// @brief The library \\c $library (the package's target \\c Nomfare::$library), in the words of its headers."
      current=$library
    fi
    echo "///"
    echo "/// <b>$header</b>"
    echo "///"
    opening_comment "$header" | sed 's#^#/// #'
  done
  echo
  for header in $headers; do
    library=$(library_of "$header")
    [ -n "$library" ] || continue
    echo "/// @file $header"
    echo "/// @ingroup $library"
    echo
  done
} >"$out/pages/modules.dox"

cat >"$out/Doxyfile" <<DOXYFILE
PROJECT_NAME           = "Nomfare libraries"
PROJECT_NUMBER         = $(sed -n 's/^project(nomfare VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
OUTPUT_DIRECTORY       = $out
INPUT                  = ${layers[*]} $out/pages
FILE_PATTERNS          = *.h *.dox
RECURSIVE              = YES
EXCLUDE_PATTERNS       = */CMakeLists.txt
FILTER_PATTERNS        = *.h="awk -f scripts/doxygen-filter.awk"
FULL_PATH_NAMES        = YES
STRIP_FROM_PATH        = .
STRIP_FROM_INC_PATH    = .
JAVADOC_AUTOBRIEF      = YES
EXTRACT_ALL            = YES
EXTRACT_STATIC         = YES
EXTRACT_PRIV_VIRTUAL   = YES
CASE_SENSE_NAMES       = YES
MARKDOWN_SUPPORT       = YES
AUTOLINK_SUPPORT       = NO
QUIET                  = YES
WARNINGS               = YES
WARN_IF_UNDOCUMENTED   = NO
WARN_IF_DOC_ERROR      = YES
WARN_NO_PARAMDOC       = NO
WARN_AS_ERROR          = FAIL_ON_WARNINGS
WARN_LOGFILE           = $out/warnings.log
GENERATE_HTML          = YES
GENERATE_LATEX         = NO
GENERATE_TREEVIEW      = YES
HAVE_DOT               = NO
CLASS_GRAPH            = NO
COLLABORATION_GRAPH    = NO
INCLUDE_GRAPH          = NO
INCLUDED_BY_GRAPH      = NO
SEARCHENGINE           = NO
ENABLE_PREPROCESSING   = YES
MACRO_EXPANSION        = NO
DOXYFILE

if ! doxygen "$out/Doxyfile"; then
  cat "$out/warnings.log" >&2
  echo "The API reference has warnings (above)" >&2
  exit 1
fi
if [ -s "$out/warnings.log" ]; then
  cat "$out/warnings.log" >&2
  echo "The API reference has warnings (above)" >&2
  exit 1
fi
echo "API reference: $out/html/index.html"
