#!/usr/bin/env bash
# Packet loss without false alarms: the real headless program with default
# settings at Interval 30 checks 60 devices behind 5 % random loss each way,
# 60 behind bursts of loss, and one made silent part-way. Fails when an alert
# names an answering device, or when the silent one is not alerted within
# Threshold + 1 cycles. Needs root (network namespaces, nftables, TUN).
#
#   scripts/loss-test.sh [--minutes N] [--program-dir DIR] [--seed N]
#
# Exit codes: 0 passed, 1 failed, 77 skipped (not root).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [[ $(id -u) -ne 0 ]]; then
    echo "loss-test: skipped, needs root for network namespaces, nftables and a TUN device" >&2
    exit 77
fi
for tool in ip nft python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "loss-test: needs $tool (scripts/install-deps.sh installs it)" >&2
        exit 1
    fi
done
exec python3 "$here/loss_test.py" "$@"
