#pragma once

#include <QStringList>

namespace store {

// Every text column of table employee, in table order (the photo and its type
// excluded). The columns themselves are described in store/Tables.h.
QStringList employeeTextColumns();

} // namespace store
