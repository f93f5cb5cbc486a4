#!/usr/bin/env bash
# A short connection soak (3 s at 1,000 frames a second each way): the client against rfserve game,
# nothing lost, both checksums equal. `./run bench` runs the full 60-second one.
set -euo pipefail
BIN=$1
RF_SOAK_SECONDS=3 RF_SOAK_RATE=1000 "$BIN/bench_client_net_soak"
