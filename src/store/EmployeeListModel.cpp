/*
 * Binds the generic record list model to table employee's description.
 */
#include "store/EmployeeListModel.h"

namespace store {

EmployeeListModel::EmployeeListModel(Database& db, QObject* parent)
    : RecordListModel(db, tables::employee(), {}, parent) {}

} // namespace store
