# What the deployment tests share: a failure that says what was expected,
# and the rule for a tool that the machine lacks (a skip, except on CI).
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# ctest counts exit code 77 as skipped (SKIP_RETURN_CODE).
need_tool() {
    command -v "$1" >/dev/null && return 0
    if [ "${CI:-}" = true ]; then
        fail "$1 is missing (scripts/setup installs it)"
    fi
    echo "skip: $1 is missing (scripts/setup installs it)"
    exit 77
}
