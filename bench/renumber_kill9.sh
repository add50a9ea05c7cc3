#!/bin/bash
# Kills a renumbering of a prepared database (see renumber_data.sql) with SIGKILL
# midway, then checks that the file is sound (PRAGMA integrity_check) and that the
# renumbering happened wholly or not at all: the employee numbers and the records'
# numbers equal either those before or those of a completed run.
#
#   bench/renumber_kill9.sh DB [BUILD_BIN] [TRIES]
set -euo pipefail
db=$1
bin=${2:-build/bin}
tries=${3:-5}
work=$(mktemp -d "$(dirname "$db")/kill9.XXXXXX")
trap 'rm -rf "$work"' EXIT

digest() {
    sqlite3 "$1" "SELECT employee_id FROM employee ORDER BY rowid;
      SELECT Family_EmployeeID FROM Family ORDER BY rowid; SELECT Leave_EmployeeID FROM Leave ORDER BY rowid;
      SELECT AP_EmployeeID FROM AwardAndPenalize ORDER BY rowid; SELECT Cultivate_EmployeeID FROM Cultivate ORDER BY rowid;
      SELECT MT_EmployeeID FROM MoveTo ORDER BY rowid; SELECT WS_EmployeeID FROM WorkStoy ORDER BY rowid;
      SELECT Abdicate_EmployeeID FROM Abdicate ORDER BY rowid;
      SELECT * FROM NewOldSerialNumber ORDER BY rowid; SELECT EndEmployee_id FROM systemSet;" | md5sum
}

before=$(digest "$db")
cp "$db" "$work/done.mdb"
start=$(date +%s%N)
"$bin/maintenance_bench" renumber "$work/done.mdb"
full_ms=$(( ($(date +%s%N) - start) / 1000000 ))
after=$(digest "$work/done.mdb")
[ "$before" != "$after" ] || { echo "the renumbering changes nothing on this database"; exit 1; }

for try in $(seq 1 "$tries"); do
    cp "$db" "$work/killed.mdb"
    rm -f "$work/killed.mdb-journal"
    # Somewhere between a tenth and nine tenths of a whole run.
    delay_ms=$(( full_ms / 10 + RANDOM % (full_ms * 8 / 10 + 1) ))
    "$bin/maintenance_bench" renumber "$work/killed.mdb" > /dev/null &
    pid=$!
    sleep "$(awk "BEGIN { print $delay_ms / 1000 }")"
    kill -9 "$pid" 2>/dev/null && killed=yes || killed="no (had finished)"
    wait "$pid" 2>/dev/null || true
    journal=$([ -e "$work/killed.mdb-journal" ] && echo "hot journal left" || echo "no journal")
    check=$(sqlite3 "$work/killed.mdb" "PRAGMA integrity_check;")
    now=$(digest "$work/killed.mdb")
    if [ "$now" = "$before" ]; then state="none changed"
    elif [ "$now" = "$after" ]; then state="all changed"
    else state="PARTLY CHANGED"; fi
    echo "try $try: killed after ${delay_ms} ms: $killed, $journal; integrity_check: $check; $state"
done
