# Measuring on a shared machine, sourced by the benchmark scripts. Every measured command first
# waits (at most $wait_limit seconds) for the cores to be idle, and the CPU time other processes
# take while it runs (the whole machine's clock ticks less this script's and its children's) is
# added up, so that each figure is shown with the share of the machine that was not ours.
# shellcheck shell=bash

machine_ticks() {
    awk '/^cpu / { print $2 + $3 + $4 + $7 + $8 + $9, $2 + $3 + $4 + $5 + $6 + $7 + $8 + $9 }' \
        /proc/stat
}
own_ticks() { sed 's/.*) //' "/proc/$$/stat" | awk '{ print $12 + $13 + $14 + $15 }'; }
wait_quiet() {
    : "${wait_limit:?the sourcing script sets wait_limit}"
    local waited=$SECONDS busy0 total0 busy1 total1
    while ((SECONDS - waited < wait_limit)); do
        read -r busy0 total0 < <(machine_ticks)
        sleep 0.25
        read -r busy1 total1 < <(machine_ticks)
        ((20 * (busy1 - busy0) < total1 - total0)) && return 0
    done
    return 0
}
others_ticks=0 all_ticks=0
measured() {
    local busy0 total0 own0 busy1 total1 own1 status=0
    wait_quiet
    read -r busy0 total0 < <(machine_ticks)
    own0=$(own_ticks)
    "$@" || status=$?
    read -r busy1 total1 < <(machine_ticks)
    own1=$(own_ticks)
    others_ticks=$((others_ticks + (busy1 - busy0) - (own1 - own0)))
    all_ticks=$((all_ticks + total1 - total0))
    return "$status"
}
# The others' share of the CPU time while measured commands ran since the counts were last 0.
others_share() {
    awk -v o="$others_ticks" -v t="$all_ticks" \
        'BEGIN { v = t > 0 ? 100 * o / t : 0; printf "%.0f%%", v < 0 ? 0 : v }'
}
