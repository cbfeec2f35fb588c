#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <compare>
#include <cstdint>
#include <optional>

// Money: a 64-bit fixed-point value with four decimal places, like the
// database's NUMERIC(18,4). Products and quotients are rounded to four
// decimals, to nearest with ties to even. Never goes through double.
class Currency
{
public:
    static constexpr int Decimals = 4;
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t raw)
    {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    static constexpr Currency fromInt(std::int64_t units) { return fromRaw(units * Scale); }
    // A value with `scale` decimals (0..18), such as a NUMERIC(18,2) read from
    // the database; extra decimals are rounded half to even.
    static Currency fromScaled(std::int64_t value, int scale);
    // Plain decimal text: optional sign, digits, optional "." or "," and up to
    // any number of decimals (rounded half to even). No grouping separators.
    static std::optional<Currency> parse(QStringView text);

    constexpr std::int64_t raw() const { return m_raw; }
    // The value with `scale` decimals, rounded half to even.
    std::int64_t toScaled(int scale) const;
    // Canonical text with a "." and four decimals ("-12.3400"); display
    // formats live with the regional formats.
    QString toString() const;
    bool isZero() const { return m_raw == 0; }

    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    constexpr Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    Currency &operator+=(Currency o)
    {
        m_raw += o.m_raw;
        return *this;
    }
    Currency &operator-=(Currency o)
    {
        m_raw -= o.m_raw;
        return *this;
    }
    constexpr Currency operator*(std::int64_t n) const { return fromRaw(m_raw * n); }
    Currency operator*(Currency o) const;
    // Throws std::domain_error on division by zero.
    Currency operator/(Currency o) const;
    Currency operator/(std::int64_t n) const;

    constexpr auto operator<=>(const Currency &) const = default;

private:
    std::int64_t m_raw = 0;
};

Q_DECLARE_METATYPE(Currency)

// A money value as a statement returns it; NULL counts as zero.
inline Currency currencyOf(const QVariant &v)
{
    return v.isNull() ? Currency() : v.value<Currency>();
}
