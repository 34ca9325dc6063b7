#!/bin/sh
# Sets up and builds as play.sh does, then runs every test.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
ctest --preset release -j"$(nproc)"
