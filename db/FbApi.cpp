/*
 * Gives thin access to Firebird's OO client API. The master and util interfaces are fetched once
 * and cached in function statics. Every fb::call gets a fresh throwing status that is disposed on
 * every exit, and toError turns the client's FbException into a DbError carrying the text and ISC
 * codes. Xpb builds DPB and other parameter blocks through an IXpbBuilder, with each step run
 * through call.
 */
#include "db/FbApi.h"

#include "db/Win1252.h"

#include <ibase.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace db::fb {

Firebird::IMaster *master()
{
    // A function-local static is initialised once, even with concurrent first calls, and every
    // later call returns the same pointer.
    static Firebird::IMaster *m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil *util()
{
    static Firebird::IUtil *u = master()->getUtilInterface();
    return u;
}

DbError toError(const Firebird::IStatus *status)
{
    // formatStatus writes at most sizeof text bytes, so a longer text is cut there.
    char text[4096];
    util()->formatStatus(text, sizeof text, const_cast<Firebird::IStatus *>(status));
    // The server quotes key values in the connection's character set.
    QString message = fromWin1252(text, static_cast<qsizetype>(qstrlen(text)));
    QVector<long> codes;
    const intptr_t *v = status->getErrors();
    // The vector is a run of entries ended by isc_arg_end. Most take two slots, but
    // isc_arg_cstring carries a length and a pointer and takes three. Only isc_arg_gds values are
    // kept as codes.
    while (v && *v != isc_arg_end) {
        const intptr_t kind = v[0];
        if (kind == isc_arg_gds) {
            codes.append(static_cast<long>(v[1]));
        }
        v += (kind == isc_arg_cstring) ? 3 : 2;
    }
    // A rule of the database refused the work (EXCEPTION E_VELTO '...'): the
    // user reads the rule's own words, without the server's "exception N",
    // the exception's name and the trigger or procedure that raised it.
    if (codes.contains(isc_except)) {
        const QStringList linhas = message.split(u'\n');
        if (linhas.size() >= 3 && linhas.at(1) == QLatin1String("-E_VELTO")) {
            message = linhas.at(2).mid(1);
        }
    }
    // isc_sqlcode reads the same vector. An error with no codes gets 0.
    const int sqlCode = codes.isEmpty() ? 0 : static_cast<int>(isc_sqlcode(status->getErrors()));
    return DbError(message, codes, sqlCode);
}

Xpb::Xpb(unsigned kind, const unsigned char *initial, unsigned length)
{
    // initial and length seed the builder with an existing block; by default it starts empty.
    m_builder = call([&](auto *s) { return util()->getXpbBuilder(s, kind, initial, length); });
}

Xpb::~Xpb()
{
    // Freeing the builder also frees the block returned by buffer(), so that pointer is usable
    // only while this Xpb lives.
    m_builder->dispose();
}

Xpb &Xpb::tag(unsigned char t)
{
    call([&](auto *s) { m_builder->insertTag(s, t); });
    return *this;
}

Xpb &Xpb::integer(unsigned char t, int value)
{
    call([&](auto *s) { m_builder->insertInt(s, t, value); });
    return *this;
}

Xpb &Xpb::bigInt(unsigned char t, long long value)
{
    call([&](auto *s) { m_builder->insertBigInt(s, t, value); });
    return *this;
}

Xpb &Xpb::string(unsigned char t, const QByteArray &value)
{
    call([&](auto *s) { m_builder->insertBytes(s, t, value.constData(), static_cast<unsigned>(value.size())); });
    return *this;
}

const unsigned char *Xpb::buffer() const
{
    return call([&](auto *s) { return m_builder->getBuffer(s); });
}

unsigned Xpb::length() const
{
    return call([&](auto *s) { return m_builder->getBufferLength(s); });
}

} // namespace db::fb
