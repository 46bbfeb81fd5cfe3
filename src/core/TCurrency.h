#pragma once

#include <QString>
#include <QtGlobal>

#include <compare>
#include <optional>

// Money as the shop counts it: a whole number of 1/10000 units, so sums and products stay exact.
class TCurrency {
public:
    static constexpr qint64 Scale = 10000;

    constexpr TCurrency() = default;
    static constexpr TCurrency FromUnits(qint64 units) { return TCurrency(units); }
    static constexpr TCurrency FromInt(qint64 whole) { return TCurrency(whole * Scale); }
    // Reads a decimal text such as "12", "-5", "1234.5", " 0.125 "; more than four decimals are rounded half away
    // from zero. Nothing for a text that is not a decimal number (also for the empty text).
    static std::optional<TCurrency> Parse(const QString &text);
    // Nearest value of a binary floating-point number (a REAL column): 12.499999999 is 12.5.
    static TCurrency FromDouble(double value);

    constexpr qint64 units() const { return units_; }
    constexpr bool isZero() const { return units_ == 0; }
    // Rounded half away from zero to a whole number of cents (0.01).
    TCurrency roundedToCents() const;

    constexpr TCurrency operator+(TCurrency other) const { return TCurrency(units_ + other.units_); }
    constexpr TCurrency operator-(TCurrency other) const { return TCurrency(units_ - other.units_); }
    constexpr TCurrency operator*(qint64 factor) const { return TCurrency(units_ * factor); }
    TCurrency &operator+=(TCurrency other) {
        units_ += other.units_;
        return *this;
    }
    constexpr auto operator<=>(const TCurrency &) const = default;

    // Two decimals, no grouping: "1234.50", "-5.00".
    QString toFixed2() const;
    // Two decimals with thousands separators: "1,234.50".
    QString toGrouped2() const;
    // Shortest decimal form: "12", "12.5", "0.0125".
    QString toShortest() const;

private:
    constexpr explicit TCurrency(qint64 units) : units_(units) {}
    qint64 units_ = 0;
};
