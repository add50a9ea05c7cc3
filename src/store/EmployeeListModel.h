#pragma once

#include "store/RecordListModel.h"

namespace store {

// The main employee list (the grid of the main window shows its rows): the 33
// listed columns of table employee with their titles.
class EmployeeListModel : public RecordListModel {
    Q_OBJECT
public:
    explicit EmployeeListModel(Database& db, QObject* parent = nullptr);
};

} // namespace store
