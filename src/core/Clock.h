#pragma once

#include <QDateTime>

// The one source of "now" for the whole program: SQL functions, log entries, time stamps, record numbers.
// Tests replace it with a clock they move by hand.
class IClock {
public:
    virtual ~IClock() = default;
    virtual QDateTime now() const = 0;
};

class TSystemClock final : public IClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// The clock in force; the system clock unless one was installed.
IClock &Clock();
// Installs a clock (not owned); nullptr puts the system clock back.
void SetClock(IClock *clock);
// Shortcut for Clock().now(): local time.
QDateTime Now();
