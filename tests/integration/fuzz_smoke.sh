#!/usr/bin/env bash
# Runs each libFuzzer target for 20 seconds from its seed corpus; fails when one finds a crash.
# The targets are built by `./run test` into build-fuzz/bin, handed over in RF_FUZZ_BIN.
set -u
ROOT=${2:?usage: fuzz_smoke.sh BIN_DIR REPO_ROOT}
FUZZ_BIN=${RF_FUZZ_BIN:-}
if [ -z "$FUZZ_BIN" ]; then
    echo "fuzz_smoke: RF_FUZZ_BIN is not set (./run test sets it); nothing to run"
    exit 0
fi
[ -d "$FUZZ_BIN" ] || { echo "fuzz_smoke: $FUZZ_BIN does not exist" >&2; exit 1; }
exec "$ROOT/fuzz/run-fuzz" "$FUZZ_BIN" 20
