#include "store/EmployeeColumns.h"

#include "store/Tables.h"

namespace store {

QStringList employeeTextColumns() {
    QStringList names;
    for (const Column& c : tables::employee().columns)
        if (c.decl.startsWith(QLatin1String("TEXT")) &&
            c.name != QLatin1String("employee_phototype"))
            names << c.name;
    return names;
}

} // namespace store
