#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format makes of it (.clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh checks
files=$(git ls-files -- '*.cpp' '*.h')
clang-format --dry-run --Werror $files
echo "format: $(echo "$files" | wc -l) files as clang-format writes them"
