#!/bin/bash
# Times the maintenance work on copies of a prepared database (see renumber_data.sql):
# renumbering by the program against the same renumbering as plain SQL run by the
# sqlite3 shell (both results must agree), initialisation, and backup and restore
# against cp (and cp followed by sync, since backup and restore sync their file).
# Each is run RUNS times; the best and the median wall time are printed, with the CPU
# time (user + system) of the best run. Times are taken around the whole process alike
# for the program, the shell and cp; for backup and restore the program's own figure
# (the copy alone, without starting the process) is printed as well.
#
#   bench/maintenance_compare.sh DB [BUILD_BIN] [RUNS]
set -euo pipefail
db=$1
bin=${2:-build/bin}
runs=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "$(dirname "$db")/compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Employee numbers and every record's number, in table order: equal when two
# renumberings gave the same result.
digest() {
    sqlite3 "$1" "SELECT employee_id FROM employee ORDER BY rowid;
      SELECT Family_EmployeeID FROM Family ORDER BY rowid; SELECT Leave_EmployeeID FROM Leave ORDER BY rowid;
      SELECT AP_EmployeeID FROM AwardAndPenalize ORDER BY rowid; SELECT Cultivate_EmployeeID FROM Cultivate ORDER BY rowid;
      SELECT MT_EmployeeID FROM MoveTo ORDER BY rowid; SELECT WS_EmployeeID FROM WorkStoy ORDER BY rowid;
      SELECT Abdicate_EmployeeID FROM Abdicate ORDER BY rowid;
      SELECT * FROM NewOldSerialNumber ORDER BY rowid; SELECT EndEmployee_id FROM systemSet;" | md5sum
}

# timed LABEL PREPARE COMMAND: runs PREPARE then COMMAND (both shell text) RUNS times,
# timing COMMAND; prints the best and the median run. The program's own figure ("NNN ms"
# in its output), when it prints one, is summarised the same way.
timed() {
    local label=$1 prepare=$2 command=$3 out walls="" cpus="" owns=""
    for _ in $(seq 1 "$runs"); do
        eval "$prepare"
        out=$( { /usr/bin/time -f "time %e %U %S" bash -c "$command"; } 2>&1)
        read -r _ wall user sys <<< "$(grep '^time ' <<< "$out" | tail -1)"
        walls+="$(awk -v w="$wall" -v c="$(awk -v u="$user" -v s="$sys" 'BEGIN { print (u + s) * 1000 }')" 'BEGIN { print w * 1000, c }')"$'\n'
        own=$(grep -o '[0-9.]* ms' <<< "$out" | head -1 | cut -d' ' -f1 || true)
        [ -n "$own" ] && owns+="$own"$'\n'
    done
    sort -n <<< "${walls%$'\n'}" | awk -v label="$label" '
        { w[NR] = $1; c[NR] = $2 }
        END { printf "%-26s best %6.0f ms (cpu %5.0f ms)   median %6.0f ms\n", label, w[1], c[1], w[int((NR + 1) / 2)] }'
    if [ -n "$owns" ]; then
        sort -n <<< "${owns%$'\n'}" | awk -v label="$label" '
            { o[NR] = $1 }
            END { printf "%-26s best %6.0f ms                  median %6.0f ms   (its own figure)\n", label, o[1], o[int((NR + 1) / 2)] }'
    fi
}

echo "database: $db ($(stat -c %s "$db") bytes)"
sqlite3 "$db" "SELECT 'employees ' || count(*) FROM employee;
  SELECT 'records ' || ((SELECT count(*) FROM Family) + (SELECT count(*) FROM Leave) +
    (SELECT count(*) FROM AwardAndPenalize) + (SELECT count(*) FROM Cultivate) +
    (SELECT count(*) FROM MoveTo) + (SELECT count(*) FROM WorkStoy) + (SELECT count(*) FROM Abdicate));"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

fresh="cp '$db' '$work/a.mdb'; rm -f '$work/a.mdb-journal'; cat '$work/a.mdb' > /dev/null"
timed "renumber, program" "$fresh" "'$bin/maintenance_bench' renumber '$work/a.mdb'"
cp "$work/a.mdb" "$work/program.mdb"
timed "renumber, sqlite3 shell" "$fresh" "sqlite3 '$work/a.mdb' < '$here/renumber.sql'"
if [ "$(digest "$work/program.mdb")" = "$(digest "$work/a.mdb")" ]; then
    echo "program and shell renumbered alike"
else
    echo "program and shell DIFFER"; exit 1
fi
timed "initialise, program" "$fresh" "'$bin/maintenance_bench' initialise '$work/a.mdb'"

eval "$fresh"
timed "backup, program" "rm -f '$work/a.bak'" "'$bin/maintenance_bench' backup '$work/a.mdb' '$work/a.bak'"
timed "cp" "rm -f '$work/c.bak'" "cp '$work/a.mdb' '$work/c.bak'"
timed "cp + sync" "rm -f '$work/c.bak'" "cp '$work/a.mdb' '$work/c.bak' && sync '$work/c.bak'"
timed "restore, program" "" "'$bin/maintenance_bench' restore '$work/a.bak' '$work/a.mdb'"
timed "cp over the database" "" "cp '$work/a.bak' '$work/a.mdb'"
cmp "$work/a.bak" "$work/a.mdb" && echo "backup and restored database are identical"
