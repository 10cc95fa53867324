#!/usr/bin/env bash
# Fails when a C++ source differs from what .clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
if ! report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1); then
    grep -o '^[^: ]*\.\(cpp\|h\):' <<<"$report" | sort -u | sed 's/:$//; s/^/not formatted: /'
    echo "run: clang-format -i FILE..."
    exit 1
fi
echo "${#files[@]} files formatted"
