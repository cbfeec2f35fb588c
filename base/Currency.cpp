/*
 * Implements the money type's scaling, parsing, text and multiplication and division on 128-bit
 * intermediates, so 64-bit raw values cannot overflow before rounding. Each rounding step goes
 * through divRound, to nearest with ties to even, with pow10 supplying the scale factors.
 */
#include "base/Currency.h"

#include <stdexcept>

namespace {

__extension__ typedef __int128 i128;

// num / den rounded to nearest, ties to even.
std::int64_t divRound(i128 num, i128 den)
{
    // Making the divisor positive keeps the remainder test below right when dividing by a negative
    // amount.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    i128 q = num / den;
    i128 r = num % den;
    if (r < 0) {
        r = -r;
    }
    const i128 twice = 2 * r;
    // With den 10000 a remainder of 5000 is a tie: -25000 stays at -2, while -35000 moves away
    // from zero to -4.
    if (twice > den || (twice == den && (q % 2 != 0))) {
        q += num < 0 ? -1 : 1;
    }
    return static_cast<std::int64_t>(q);
}

i128 pow10(int n)
{
    i128 p = 1;
    for (int i = 0; i < n; ++i) {
        p *= 10;
    }
    return p;
}

} // namespace

Currency Currency::fromScaled(std::int64_t value, int scale)
{
    if (scale <= Decimals) {
        return fromRaw(static_cast<std::int64_t>(value * pow10(Decimals - scale)));
    }
    return fromRaw(divRound(value, pow10(scale - Decimals)));
}

std::int64_t Currency::toScaled(int scale) const
{
    if (scale >= Decimals) {
        return static_cast<std::int64_t>(m_raw * pow10(scale - Decimals));
    }
    return divRound(m_raw, pow10(Decimals - scale));
}

std::optional<Currency> Currency::parse(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    bool negative = false;
    qsizetype i = 0;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        ++i;
    }
    i128 digits = 0;
    int decimals = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit()) {
            // Stops once past 10^30, so digits stays within 128 bits.
            if (digits > pow10(30)) {
                return std::nullopt;
            }
            digits = digits * 10 + c.digitValue();
            seenDigit = true;
            if (seenPoint) {
                ++decimals;
            }
        } else if ((c == u'.' || c == u',') && !seenPoint) {
            seenPoint = true;
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit) {
        return std::nullopt;
    }
    // "1.23456" gives digits 123456 with 5 decimals, divided by 10 and rounded to raw 12346.
    i128 raw = decimals <= Decimals ? digits * pow10(Decimals - decimals) : divRound(digits, pow10(decimals - Decimals));
    if (raw > INT64_MAX) {
        return std::nullopt;
    }
    return fromRaw(static_cast<std::int64_t>(negative ? -raw : raw));
}

QString Currency::toString() const
{
    const bool negative = m_raw < 0;
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(m_raw)
                                                  : static_cast<unsigned long long>(m_raw);
    const QString units = QString::number(magnitude / Scale);
    // The fraction is zero-padded to four places, so raw 5 prints as 0.0005.
    const QString fraction = QStringLiteral("%1").arg(magnitude % Scale, Decimals, 10, QLatin1Char('0'));
    return (negative ? QStringLiteral("-") : QString()) + units + u'.' + fraction;
}

Currency Currency::operator*(Currency o) const
{
    // The product carries eight decimals; dividing by Scale rounds it back to four.
    return fromRaw(divRound(static_cast<i128>(m_raw) * o.m_raw, Scale));
}

Currency Currency::operator/(Currency o) const
{
    if (o.m_raw == 0) {
        throw std::domain_error("divisão por zero");
    }
    // Scaling the dividend first keeps four decimals in the quotient.
    return fromRaw(divRound(static_cast<i128>(m_raw) * Scale, o.m_raw));
}

Currency Currency::operator/(std::int64_t n) const
{
    if (n == 0) {
        throw std::domain_error("divisão por zero");
    }
    return fromRaw(divRound(m_raw, n));
}
