#!/bin/bash
# Kills a run of employee saves (each with its log rows) with SIGKILL midway, then
# checks that the file is sound (PRAGMA integrity_check), that the employee's stored
# telephone is the new value of the last log row about it (a save and its log rows
# are kept together or not at all), and that the chain still verifies.
#
#   bench/changelog_kill9.sh DB [BUILD_BIN] [TRIES]
set -euo pipefail
db=$1
bin=${2:-build/bin}
tries=${3:-5}
work=$(mktemp -d "$(dirname "$db")/kill9.XXXXXX")
trap 'rm -rf "$work"' EXIT

for try in $(seq 1 "$tries"); do
    cp "$db" "$work/killed.mdb"
    chmod u+w "$work/killed.mdb"
    rm -f "$work/killed.mdb-journal"
    QT_QPA_PLATFORM=offscreen "$bin/changelog_bench" edits "$work/killed.mdb" 100000 > /dev/null &
    pid=$!
    sleep "$(awk "BEGIN { srand($RANDOM); print 1 + rand() * 3 }")"
    kill -9 "$pid" 2>/dev/null && killed=yes || killed="no (had finished)"
    wait "$pid" 2>/dev/null || true
    check=$(sqlite3 "$work/killed.mdb" "PRAGMA integrity_check;")
    stored=$(sqlite3 "$work/killed.mdb" "SELECT employee_tel FROM employee ORDER BY rowid LIMIT 1;")
    logged=$(sqlite3 "$work/killed.mdb" "SELECT log_new FROM ChangeLog WHERE log_field = 'employee_tel'
        AND log_employee = (SELECT employee_id FROM employee ORDER BY rowid LIMIT 1)
        ORDER BY log_id DESC LIMIT 1;")
    [ "$stored" = "$logged" ] && together="save and log together ($stored)" \
        || together="MISMATCH: stored '$stored', logged '$logged'"
    chain=$(QT_QPA_PLATFORM=offscreen "$bin/changelog_bench" verify "$work/killed.mdb" || true)
    echo "try $try: killed: $killed; integrity_check: $check; $together; $chain"
done
