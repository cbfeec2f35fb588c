#pragma once

#include "db/DbError.h"

#include <firebird/Interface.h>

#include <utility>

// Thin access to the Firebird client's OO API: the master interface, the
// utility interface, and the translation of its status vectors into DbError.
namespace db::fb {

Firebird::IMaster *master();
Firebird::IUtil *util();

// The text and codes of a failed status, as one DbError.
DbError toError(const Firebird::IStatus *status);

// Runs `f` with a throwing status wrapper and turns the client's exception
// into a DbError.
template <typename F>
auto call(F &&f)
{
    Firebird::ThrowStatusWrapper status(master()->getStatus());
    struct Dispose {
        Firebird::ThrowStatusWrapper &s;
        ~Dispose() { s.dispose(); }
    } dispose{status};
    try {
        return std::forward<F>(f)(&status);
    } catch (const Firebird::FbException &e) {
        throw toError(e.getStatus());
    }
}

// An XPB (DPB, SPB, TPB) under construction, freed with its owner.
class Xpb
{
public:
    Xpb(unsigned kind, const unsigned char *initial = nullptr, unsigned length = 0);
    ~Xpb();
    Xpb(const Xpb &) = delete;
    Xpb &operator=(const Xpb &) = delete;

    Xpb &tag(unsigned char tag);
    Xpb &integer(unsigned char tag, int value);
    Xpb &bigInt(unsigned char tag, long long value);
    Xpb &string(unsigned char tag, const QByteArray &value);
    const unsigned char *buffer() const;
    unsigned length() const;

private:
    Firebird::IXpbBuilder *m_builder;
};

} // namespace db::fb
