#pragma once

#include <QString>
#include <functional>

namespace store {
class RecordListModel;
struct RecordQuery;
} // namespace store

namespace queries {

// What the find, combination and date-range windows need of the main window:
// its employee list (ADOQDBGrid), to be opened on a query, and its count line.
struct MainList {
    // The list the main grid shows: its columns name the fields to query, its
    // row count is the number found.
    store::RecordListModel* list = nullptr;
    // Opens the list on a query with its first row current. Throws DbError and
    // then leaves the list as it was.
    std::function<void(const store::RecordQuery&)> open;
    // Writes the count line under the grid (Label2).
    std::function<void(const QString&)> setCountLine;
};

} // namespace queries
