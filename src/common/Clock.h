#pragma once

#include <QDate>
#include <QDateTime>

// "Today" and "now" for the whole program; tests fix them.
namespace Clock {

QDateTime now();
QDate today();

// Fixes the clock at a moment; an invalid QDateTime returns it to the system clock.
void setFixed(const QDateTime& moment);
// Whether the clock is fixed (otherwise now() is the system clock's local time).
bool isFixed();

} // namespace Clock
