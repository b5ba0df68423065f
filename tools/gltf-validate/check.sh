#!/usr/bin/env bash
# Runs the Khronos glTF validator over every glTF file we ship and the test fixtures.
# Exits 77 (a skip for ctest) with one line saying why when node or the validator is missing;
# scripts/install-deps installs the validator.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
if ! command -v node >/dev/null 2>&1; then
  echo "gltf-validate: skipped, node is not installed (scripts/install-deps installs it)"
  exit 77
fi
if [ ! -d "$here/node_modules/gltf-validator" ]; then
  echo "gltf-validate: skipped, the validator is not installed (scripts/install-deps installs it)"
  exit 77
fi
mapfile -t files < <(find "$repo/assets" "$repo/tests/engine/fixtures" -name '*.gltf' -o -name '*.glb' | sort)
if [ ${#files[@]} -eq 0 ]; then
  echo "gltf-validate: no glTF files found"
  exit 1
fi
exec node "$here/validate.js" "${files[@]}"
