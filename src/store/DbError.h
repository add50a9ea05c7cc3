#pragma once

#include "common/AppError.h"

namespace store {

// A failed statement or connection. Carries the database's own text so that the
// application-wide error report can show it.
class DbError : public AppError {
public:
    using AppError::AppError;
};

} // namespace store
