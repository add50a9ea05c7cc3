#pragma once

#include "store/RecordQuery.h"

#include <functional>

namespace store {

class Database;
struct Table;

// SQLite's statistics about the tables and indexes (sqlite_stat1), from which
// its planner picks the index of a query with several conditions (the
// department index rather than the sex index, which holds half the employees).
// Kept current as SQLite recommends: gathered once for a file that has none,
// and "PRAGMA optimize" before the connection closes, which analyses again only
// the tables this session searched whose statistics are missing or far from
// their size (a no-op on most days).
namespace statistics {

// On opening for writing: gathers the statistics of a file with employees but
// none for them (a file made before the program kept them). Once per file.
// stepDone() is called after each of the pendingSteps() tables; it may throw to
// stop (other failures are ignored).
void gatherIfMissing(const Database& db, const std::function<void()>& stepDone = {});
int pendingSteps(const Database& db);

// After an index is made on a file with statistics for its table: measures that
// index alone, so that the planner knows it at once rather than after a close's
// PRAGMA optimize has measured the whole table again for its sake. Failures are
// ignored.
void measureNewIndex(const Database& db, const QString& index);

// Before closing a connection opened for writing; failures are ignored (the
// statistics only steer the planner).
void optimizeBeforeClose(const Database& db);

// How to steer a query (see QueryPlan), from the statistics: a search through
// the name index beside a condition "column = value" whose index the statistics
// say selects fewer rows per value than LeadFactor times the name's matches
// gives up the lead to that index. Reading a candidate's row costs some six to
// eight times what testing a row of that index against the gathered matches
// costs (measured at 1,000,000 employees).
QueryPlan planFor(const Database& db, const Table& table, const RecordQuery& query);

} // namespace statistics
} // namespace store
